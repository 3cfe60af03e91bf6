// TJPEGBitmap: a bitmap whose stream reader decodes JPEG and whose stream
// writer encodes JPEG (baseline, YCbCr with a JFIF marker, quality 85,
// optimised Huffman tables). Everything else is the bitmap's behaviour.
#pragma once

#include "jpeg/JPEGLoadReport.h"
#include "platform/Graphics.h"

namespace pictora {

class PICTORA_EXPORT TJPEGBitmap : public TBitmap {
public:
    // Decodes the JPEG data at the stream's position at full size with block
    // smoothing. The previous image is replaced only when decoding succeeded;
    // otherwise EJPEGError (or the stream's own exception) is raised and the
    // bitmap is unchanged. The stream is left where the last 10240-byte read
    // left it. The load options set by SetLoadOptions (orientation, colour
    // profile) apply; without them the stored pixels are kept exactly.
    void LoadFromStream(TStream& Stream) override;
    // The options the next loads apply, and the report they fill (nullptr:
    // none; otherwise it must outlive those loads). Not copied by Clone.
    void SetLoadOptions(const TJPEGLoadOptions& Options, TJPEGLoadReport* Report)
    {
        FLoadOptions = Options;
        FReport = Report;
    }
    // Encodes the bitmap at the stream's position (WriteJPEG at quality 85,
    // no metadata). Raises EJPEGError for an
    // empty bitmap and for a stream that accepts fewer bytes than offered.
    void SaveToStream(TStream& Stream) override;
    // A copy that is a TJPEGBitmap again.
    std::unique_ptr<TGraphic> Clone() const override;

private:
    TJPEGLoadOptions FLoadOptions;
    TJPEGLoadReport* FReport = nullptr;
};

// Quality of every JPEG the bitmap writes.
constexpr int JPEGSaveQuality = 85;

// The encoder of TJPEGBitmap::SaveToStream at another quality (1..100): the
// same settings otherwise, so quality 85 gives the same bytes. Raises
// EJPEGError for a quality outside 1..100, an empty bitmap and a stream that
// accepts fewer bytes than offered.
void SaveJPEG(const TBitmap& Bitmap, TStream& Stream, int Quality);

}  // namespace pictora
