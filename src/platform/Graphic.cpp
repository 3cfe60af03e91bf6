/*
 * Loading and saving open a file stream on the name and delegate to the stream methods. Changed
 * raises OnChange only when a handler is set.
 */
#include "platform/Graphics.h"

namespace pictora {

void TGraphic::LoadFromFile(const QString& FileName)
{
    TFileStream Stream(FileName, fmOpenRead);
    LoadFromStream(Stream);
}

void TGraphic::SaveToFile(const QString& FileName)
{
    TFileStream Stream(FileName, fmCreate);
    SaveToStream(Stream);
}

void TGraphic::Changed()
{
    if (FOnChange)
        FOnChange(this);
}

}  // namespace pictora
