// The one boundary around libheif: owners for its objects, and the check
// that turns its error values into EHEIFError. Nothing here writes to the
// program's output; libheif reports only through the values it returns.
#pragma once

#include "heif/HEIFError.h"

#include <QByteArray>
#include <libheif/heif.h>

#include <memory>

namespace pictora {

struct THEIFDeleter {
    void operator()(heif_context* P) const { heif_context_free(P); }
    void operator()(heif_image_handle* P) const { heif_image_handle_release(P); }
    void operator()(heif_image* P) const { heif_image_release(P); }
    void operator()(heif_encoder* P) const { heif_encoder_release(P); }
    void operator()(heif_decoding_options* P) const { heif_decoding_options_free(P); }
    void operator()(heif_encoding_options* P) const { heif_encoding_options_free(P); }
    void operator()(heif_color_profile_nclx* P) const { heif_nclx_color_profile_free(P); }
};
template <class T>
using THEIFOwner = std::unique_ptr<T, THEIFDeleter>;

// Raises EHEIFError with What and the library's message when Error is one.
void CheckHEIF(const heif_error& Error, const char* What);

// A context that has read Data (which must outlive it) with the picture size
// limit set: boxes are parsed, nothing is decoded yet.
THEIFOwner<heif_context> ReadHEIFContext(const QByteArray& Data);

// The primary image's handle of a context.
THEIFOwner<heif_image_handle> PrimaryHandle(heif_context* Context);

}  // namespace pictora
