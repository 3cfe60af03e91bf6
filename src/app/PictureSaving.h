// The full-size picture the window saves and copies: the loaded picture at
// its own size with the sliders' amounts and the effects applied, computed
// with the same control methods as the command-line tool's adjust and effect
// commands, and written in the format its file name's extension names.
#pragma once

#include "app/EffectHistory.h"
#include "control/PictureFile.h"
#include "jpeg/JPEGMetadata.h"

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <cstdint>
#include <vector>

namespace pictora { class TBitmap; }

// Slider amounts in percent, -100..100.
struct TAdjustment {
    int16_t Saturation = 0;
    int16_t Contrast = 0;
    int16_t Brightness = 0;
    bool IsNone() const { return Saturation == 0 && Contrast == 0 && Brightness == 0; }
    bool operator==(const TAdjustment&) const = default;
};

// Result becomes Source (only read) adjusted in one pass (saturation, then
// contrast, then brightness) and then changed by Effects in their order.
// Raises EOutOfMemory when a working copy cannot be had; Source is unchanged.
void RenderFullSize(const pictora::TBitmap& Source, const TAdjustment& Amounts, const std::vector<TEffect>& Effects,
                    pictora::TBitmap& Result);

// Writes Bitmap to FileName in the format its extension names, JPEG at
// JPEGSaveQuality, with Meta (the output's metadata, OutputMetadataFor)
// where the format holds it (control/PictureFile.h's EncodePicture; with
// no metadata a JPEG has the bytes of TJPEGBitmap::SaveToStream); metadata
// left out is told in Warnings. The bytes go to a temporary file in the same
// folder that replaces FileName only once complete, so a failure leaves
// FileName as it was and no temporary behind. Raises EInvalidGraphic for an
// empty bitmap or an extension without a writer, EWriteError/EFCreateError
// when the file cannot be written.
void WritePictureFile(pictora::TBitmap& Bitmap, const QString& FileName, const pictora::TJPEGMetadata& Meta = {},
                      QStringList* Warnings = nullptr);
