// TPictora's JPEG load options and the report of its last load.
#include "control/Pictora.h"
#include "jpeg/JPEGLoadOptions.h"

namespace pictora {

void TPictora::RecordLoad(const std::function<void()>& Load)
{
    FLastLoad = {};
    TJPEGLoadScope Scope(TJPEGLoadOptions{FAutoOrient, FColorManagement});
    try {
        Load();
    } catch (...) {
        FLastLoad = Scope.Report();
        throw;
    }
    FLastLoad = Scope.Report();
}

void TPictora::AdoptDecodedPicture(const QImage& Image, const TJPEGLoadReport& Report)
{
    Picture()->Bitmap()->FromQImage(Image);
    FLastLoad = Report;
    Repaint();
}

}  // namespace pictora
