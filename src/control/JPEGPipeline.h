// JPEG to JPEG in bands: when a job's input and output are JPEG and its
// change works row by row, the file is decoded, changed and encoded a band
// of rows at a time, decoding and changing on one thread while the encoding
// runs on another, with no bitmap of the whole picture. The bytes written are
// those of the whole-picture path (TPictoraImage's load, the change, and
// WritePictureAs with the same metadata): the same decoder settings, the same
// kernels of src/pixels on the same 24-bit rows, the same encoder.
#pragma once

#include "control/PictoraEffect.h"
#include "control/PictoraImage.h"

#include <QString>

#include <cstdint>
#include <functional>

namespace pictora {

// What a command does to a loaded picture before it is saved.
struct TPictureJob {
    enum class TKind {
        AsLoaded,  // the picture as loaded (a format conversion)
        Adjust,    // AdjustColors(Saturation, Contrast, Brightness)
        Effect,    // one effect (ApplyEffect)
    };
    TKind Kind = TKind::AsLoaded;
    int16_t Saturation = 0;  // percent, for Adjust
    int16_t Contrast = 0;
    int16_t Brightness = 0;
    TEffect Effect = TEffect::Invert;  // for Effect
    TLoadOptions Load;
    int Quality = 85;  // of the JPEG output, 1..100
    // The output carries the input's metadata as OutputMetadata adapts it,
    // with the Exif block made true for the output (OutputExif).
    bool KeepMetadata = true;
};

// True when Job may run as the pipeline: Output is named as a JPEG file,
// Input's content is JPEG, the change works row by row (the table in
// JPEGPipeline.cpp: the adjustments, invert, gray and the horizontal flip;
// not the vertical flip or the turns), and the load neither reduces to fit
// the memory limit nor shows progress. What the file's header says (an
// orientation that needs the whole picture) is found by StreamJPEGFile.
bool CanStreamJPEG(const TPictureJob& Job, const QString& Input, const QString& Output);

struct TStreamedJPEG {
    int Width = 0;  // of the picture written
    int Height = 0;
    TJPEGLoadReport Report;  // what the load found and did, with its warnings
};

// Runs Job on the JPEG file Input as the pipeline and hands the complete
// JPEG file to Write, which puts it under the output's name (the caller's
// atomic writer: WriteFileAtomically, or the tool's own). Returns false,
// with Write not called, when the header shows the job cannot stream (an
// Exif orientation other than 1 or 2 to turn by: its upright rows do not
// come top first; an Exif thumbnail to make again from the output, which
// goes out in the header before the rows) or when anything fails (a damaged file, the memory, Write
// itself): the whole-picture path then does the job and reports its errors,
// so a failure reads the same whichever path was tried first.
bool StreamJPEGFile(const TPictureJob& Job, const QString& Input,
                    const std::function<void(const QByteArray& Encoded)>& Write, TStreamedJPEG& Result);

// The metadata a Width x Height output carries when its pixels are not at
// hand: OutputMetadataFor (control/PictoraImage.h) without a thumbnail,
// which needs the output's pixels (the pipeline gives back the jobs whose
// input has one, StreamJPEGFile). Damaged blocks are left out silently.
TJPEGMetadata OutputMetadataFor(const TJPEGMetadata& Input, const TJPEGLoadReport& Load, int Width,
                                int Height);

}  // namespace pictora
