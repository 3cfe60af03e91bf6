// The thumbnail readers of the codecs the window is built with, given to the
// thumbnail maker (which is below them and cannot name them itself).
#pragma once

// Registers libheif's thumbnail item reader for "heic", "heif", "hif" and
// "avif". Safe to call more than once; the window calls it before its strip
// asks for any thumbnail.
void RegisterThumbnailReaders();
