// Writes a starting corpus for jpeg_fuzz into the directory given: small JPEG
// files of every kind the decoders handle (baseline 4:2:0, 4:2:2, 4:4:4,
// progressive, grayscale, restart markers, arithmetic coding, CMYK, YCCK)
// and a two-component one they refuse, each with a comment segment.
//
//   jpeg_fuzz_seeds CORPUS_DIR

#include <cstdio>
#include <string>
#include <vector>

#include <jpeglib.h>

namespace {

struct TSeed {
    const char* Name;
    int Width, Height, Components;
    J_COLOR_SPACE In, File;  // File JCS_UNKNOWN: the library's default for In
    int HSamp, VSamp;
    bool Progressive;
    int RestartRows;
    bool Arithmetic;
};

bool Write(const std::string& Dir, const TSeed& S)
{
    const std::string Path = Dir + "/" + S.Name;
    std::FILE* F = std::fopen(Path.c_str(), "wb");
    if (!F)
        return false;
    // Plain library defaults: a fatal error ends this small tool, which is
    // what a failed seed should do.
    jpeg_compress_struct C;
    jpeg_error_mgr Err;
    C.err = jpeg_std_error(&Err);
    jpeg_create_compress(&C);
    jpeg_stdio_dest(&C, F);
    C.image_width = JDIMENSION(S.Width);
    C.image_height = JDIMENSION(S.Height);
    C.input_components = S.Components;
    C.in_color_space = S.In;
    jpeg_set_defaults(&C);
    if (S.File != JCS_UNKNOWN)
        jpeg_set_colorspace(&C, S.File);
    jpeg_set_quality(&C, 75, TRUE);
    C.comp_info[0].h_samp_factor = S.HSamp;
    C.comp_info[0].v_samp_factor = S.VSamp;
    if (S.Progressive)
        jpeg_simple_progression(&C);
    C.restart_in_rows = S.RestartRows;
    C.arith_code = S.Arithmetic ? TRUE : FALSE;
    jpeg_start_compress(&C, TRUE);
    static const char Comment[] = "seed";
    jpeg_write_marker(&C, JPEG_COM, reinterpret_cast<const JOCTET*>(Comment), sizeof Comment - 1);
    std::vector<JSAMPLE> Row(size_t(S.Width) * S.Components);
    while (C.next_scanline < C.image_height) {
        for (size_t X = 0; X < Row.size(); ++X)
            Row[X] = JSAMPLE((X * 7 + C.next_scanline * 13) ^ (X / 5));
        JSAMPROW P = Row.data();
        jpeg_write_scanlines(&C, &P, 1);
    }
    jpeg_finish_compress(&C);
    jpeg_destroy_compress(&C);
    return std::fclose(F) == 0;
}

}  // namespace

int main(int argc, char** argv)
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s CORPUS_DIR\n", argv[0]);
        return 2;
    }
    const TSeed Seeds[] = {
        {"base420.jpg", 33, 17, 3, JCS_RGB, JCS_UNKNOWN, 2, 2, false, 0, false},
        {"base422.jpg", 40, 9, 3, JCS_RGB, JCS_UNKNOWN, 2, 1, false, 0, false},
        {"base444.jpg", 16, 16, 3, JCS_RGB, JCS_UNKNOWN, 1, 1, false, 0, false},
        {"progressive.jpg", 48, 31, 3, JCS_RGB, JCS_UNKNOWN, 2, 2, true, 0, false},
        {"gray.jpg", 20, 20, 1, JCS_GRAYSCALE, JCS_UNKNOWN, 1, 1, false, 0, false},
        {"gray-progressive.jpg", 20, 20, 1, JCS_GRAYSCALE, JCS_UNKNOWN, 1, 1, true, 0, false},
        {"restart.jpg", 40, 40, 3, JCS_RGB, JCS_UNKNOWN, 2, 2, false, 1, false},
        {"arithmetic.jpg", 24, 24, 3, JCS_RGB, JCS_UNKNOWN, 2, 2, false, 0, true},
        {"cmyk.jpg", 24, 16, 4, JCS_CMYK, JCS_CMYK, 1, 1, false, 0, false},
        {"ycck.jpg", 24, 16, 4, JCS_CMYK, JCS_YCCK, 2, 2, false, 0, false},
        {"two-components.jpg", 8, 8, 2, JCS_UNKNOWN, JCS_UNKNOWN, 1, 1, false, 0, false},
    };
    for (const TSeed& S : Seeds)
        if (!Write(argv[1], S)) {
            std::fprintf(stderr, "cannot write %s/%s\n", argv[1], S.Name);
            return 1;
        }
    return 0;
}
