// Writes a starting corpus for the JPEG fuzz targets into the directory given:
// small JPEG files of every kind the decoders handle (baseline 4:2:0, 4:2:2,
// 4:4:4, progressive, grayscale, restart markers, arithmetic coding, CMYK,
// YCCK, a progressive file with many repeated scans) and a two-component one
// they refuse, each with a comment segment; and photos' metadata: Exif blocks
// in both byte orders (orientations 1..8, truncated, looping, with huge
// offsets) and ICC profiles in one chunk and in several (in order, out of
// order, inconsistent). With TRAILER_BYTES, each file is
// followed by that many bytes for the targets that take their parameters from
// the end of the input.
//
//   jpeg_fuzz_seeds CORPUS_DIR [TRAILER_BYTES]

#include <cstdio>
#include <filesystem>
#include <cstdlib>
#include <string>
#include <vector>

#include <QColorSpace>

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
    int Scans;  // 0: as the encoder writes them; more: the last one repeated
};

using TBytes = std::vector<unsigned char>;
struct TSegment {
    int Marker;
    TBytes Payload;
};

// An Exif block whose first directory holds a width tag and the orientation;
// Ifd is the directory's offset, Next the offset of the next directory.
TBytes Exif(int Orientation, bool Big, uint32_t Ifd = 8, uint32_t Next = 0, uint16_t Entries = 2)
{
    TBytes B = {'E', 'x', 'i', 'f', 0, 0};
    auto U16 = [&](unsigned V) {
        B.push_back((unsigned char)(Big ? V >> 8 : V & 0xFF));
        B.push_back((unsigned char)(Big ? V & 0xFF : V >> 8));
    };
    auto U32 = [&](uint32_t V) {
        if (Big)
            U16(V >> 16), U16(V & 0xFFFF);
        else
            U16(V & 0xFFFF), U16(V >> 16);
    };
    B.push_back(Big ? 'M' : 'I');
    B.push_back(Big ? 'M' : 'I');
    U16(42);
    U32(Ifd);
    U16(Entries);
    U16(0x0100), U16(4), U32(1), U32(640);
    U16(0x0112), U16(3), U32(1), U16(unsigned(Orientation)), U16(0);
    U32(Next);
    return B;
}

// APP2 payloads carrying Profile in chunks of ChunkSize, numbered Count in
// all, in the order Order (1-based).
std::vector<TSegment> Icc(const QByteArray& Profile, size_t ChunkSize, std::vector<int> Order, int Count = 0)
{
    const int Chunks = int((size_t(Profile.size()) + ChunkSize - 1) / ChunkSize);
    std::vector<TSegment> Out;
    for (int Seq : Order) {
        TBytes P = {'I', 'C', 'C', '_', 'P', 'R', 'O', 'F', 'I', 'L', 'E', 0};
        P.push_back((unsigned char)Seq);
        P.push_back((unsigned char)(Count ? Count : Chunks));
        const QByteArray Part = Profile.mid(qsizetype(size_t(Seq - 1) * ChunkSize), qsizetype(ChunkSize));
        P.insert(P.end(), Part.begin(), Part.end());
        Out.push_back({JPEG_APP0 + 2, P});
    }
    return Out;
}

std::vector<unsigned char> Encode(const TSeed& S, const std::vector<TSegment>& Segments = {})
{
    // Plain library defaults: a fatal error ends this small tool, which is
    // what a failed seed should do.
    jpeg_compress_struct C;
    jpeg_error_mgr Err;
    C.err = jpeg_std_error(&Err);
    jpeg_create_compress(&C);
    unsigned char* Buffer = nullptr;
    unsigned long Size = 0;
    jpeg_mem_dest(&C, &Buffer, &Size);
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
    for (const TSegment& M : Segments)
        jpeg_write_marker(&C, M.Marker, M.Payload.data(), unsigned(M.Payload.size()));
    std::vector<JSAMPLE> Row(size_t(S.Width) * S.Components);
    while (C.next_scanline < C.image_height) {
        for (size_t X = 0; X < Row.size(); ++X)
            Row[X] = JSAMPLE((X * 7 + C.next_scanline * 13) ^ (X / 5));
        JSAMPROW P = Row.data();
        jpeg_write_scanlines(&C, &P, 1);
    }
    jpeg_finish_compress(&C);
    jpeg_destroy_compress(&C);
    std::vector<unsigned char> Out(Buffer, Buffer + Size);
    std::free(Buffer);
    return Out;
}

// The start of every scan: a start-of-scan marker (entropy data never holds
// one, 0xFF being stuffed there).
std::vector<size_t> ScanStarts(const std::vector<unsigned char>& J)
{
    std::vector<size_t> Starts;
    for (size_t I = 0; I + 1 < J.size(); ++I)
        if (J[I] == 0xFF && J[I + 1] == 0xDA)
            Starts.push_back(I);
    return Starts;
}

// Repeats the last scan until the file has Scans of them.
void RepeatLastScan(std::vector<unsigned char>& J, int Scans)
{
    const std::vector<size_t> Starts = ScanStarts(J);
    const size_t End = J.size() - 2;  // the end-of-image marker
    const std::vector<unsigned char> Scan(J.begin() + long(Starts.back()), J.begin() + long(End));
    std::vector<unsigned char> Out(J.begin(), J.begin() + long(End));
    for (int N = int(Starts.size()); N < Scans; ++N)
        Out.insert(Out.end(), Scan.begin(), Scan.end());
    Out.insert(Out.end(), J.begin() + long(End), J.end());
    J.swap(Out);
}

bool Write(const std::string& Dir, const TSeed& S, int TrailerBytes, unsigned Index,
           const std::vector<TSegment>& Segments = {})
{
    std::vector<unsigned char> J = Encode(S, Segments);
    if (S.Scans > 0)
        RepeatLastScan(J, S.Scans);
    // Varied parameters: every scale, flag and amount is reached by some seed.
    unsigned State = Index * 2654435761u + 7u;
    for (int I = 0; I < TrailerBytes; ++I) {
        State = State * 1664525u + 1013904223u;
        J.push_back((unsigned char)(State >> 24));
    }
    const std::string Path = Dir + "/" + S.Name;
    std::FILE* F = std::fopen(Path.c_str(), "wb");
    if (!F)
        return false;
    const bool Written = std::fwrite(J.data(), 1, J.size(), F) == J.size();
    return std::fclose(F) == 0 && Written;
}

}  // namespace

int main(int argc, char** argv)
{
    if (argc != 2 && argc != 3) {
        std::fprintf(stderr, "usage: %s CORPUS_DIR [TRAILER_BYTES]\n", argv[0]);
        return 2;
    }
    const int TrailerBytes = argc == 3 ? std::atoi(argv[2]) : 0;
    std::filesystem::create_directories(argv[1]);
    const TSeed Seeds[] = {
        {"base420.jpg", 33, 17, 3, JCS_RGB, JCS_UNKNOWN, 2, 2, false, 0, false, 0},
        {"base422.jpg", 40, 9, 3, JCS_RGB, JCS_UNKNOWN, 2, 1, false, 0, false, 0},
        {"base444.jpg", 16, 16, 3, JCS_RGB, JCS_UNKNOWN, 1, 1, false, 0, false, 0},
        {"progressive.jpg", 48, 31, 3, JCS_RGB, JCS_UNKNOWN, 2, 2, true, 0, false, 0},
        {"gray.jpg", 20, 20, 1, JCS_GRAYSCALE, JCS_UNKNOWN, 1, 1, false, 0, false, 0},
        {"gray-progressive.jpg", 20, 20, 1, JCS_GRAYSCALE, JCS_UNKNOWN, 1, 1, true, 0, false, 0},
        {"restart.jpg", 40, 40, 3, JCS_RGB, JCS_UNKNOWN, 2, 2, false, 1, false, 0},
        {"arithmetic.jpg", 24, 24, 3, JCS_RGB, JCS_UNKNOWN, 2, 2, false, 0, true, 0},
        {"cmyk.jpg", 24, 16, 4, JCS_CMYK, JCS_CMYK, 1, 1, false, 0, false, 0},
        {"ycck.jpg", 24, 16, 4, JCS_CMYK, JCS_YCCK, 2, 2, false, 0, false, 0},
        {"many-scans.jpg", 32, 24, 3, JCS_RGB, JCS_UNKNOWN, 2, 2, true, 0, false, 120},
        {"too-many-scans.jpg", 16, 16, 1, JCS_GRAYSCALE, JCS_UNKNOWN, 1, 1, true, 0, false, 501},
        {"two-components.jpg", 8, 8, 2, JCS_UNKNOWN, JCS_UNKNOWN, 1, 1, false, 0, false, 0},
    };
    unsigned Index = 0;
    for (const TSeed& S : Seeds)
        if (!Write(argv[1], S, TrailerBytes, Index++)) {
            std::fprintf(stderr, "cannot write %s/%s\n", argv[1], S.Name);
            return 1;
        }

    // Photos: a 4:2:0 picture of odd size with metadata segments.
    const QByteArray P3 = QColorSpace(QColorSpace::DisplayP3).iccProfile();
    const QByteArray Adobe = QColorSpace(QColorSpace::AdobeRgb).iccProfile();
    const size_t Third = size_t(P3.size() + 2) / 3;
    struct TPhoto {
        std::string Name;
        std::vector<TSegment> Segments;
    };
    std::vector<TPhoto> Photos;
    for (int O = 1; O <= 8; ++O)
        for (bool Big : {false, true})
            Photos.push_back({"exif-" + std::string(Big ? "mm-" : "ii-") + std::to_string(O) + ".jpg",
                              {{JPEG_APP0 + 1, Exif(O, Big)}}});
    TBytes Truncated = Exif(6, true);
    Truncated.resize(20);
    Photos.push_back({"exif-truncated.jpg", {{JPEG_APP0 + 1, Truncated}}});
    Photos.push_back({"exif-looping.jpg", {{JPEG_APP0 + 1, Exif(6, false, 8, 8)}}});
    Photos.push_back({"exif-self.jpg", {{JPEG_APP0 + 1, Exif(6, true, 0)}}});
    Photos.push_back({"exif-huge-offset.jpg", {{JPEG_APP0 + 1, Exif(6, false, 0x7FFFFFF0u)}}});
    Photos.push_back({"exif-huge-count.jpg", {{JPEG_APP0 + 1, Exif(8, true, 8, 0, 0xFFFF)}}});
    Photos.push_back({"icc-one.jpg", Icc(Adobe, 65519, {1})});
    Photos.push_back({"icc-three.jpg", Icc(P3, Third, {1, 2, 3})});
    Photos.push_back({"icc-out-of-order.jpg", Icc(P3, Third, {3, 1, 2})});
    Photos.push_back({"icc-missing-chunk.jpg", Icc(P3, Third, {1, 3})});
    Photos.push_back({"icc-repeated-chunk.jpg", Icc(P3, Third, {1, 1, 2, 3})});
    Photos.push_back({"icc-count-mismatch.jpg", Icc(P3, Third, {1, 2, 3}, 4)});
    Photos.push_back({"icc-truncated.jpg", Icc(P3.left(P3.size() / 2), 65519, {1})});
    auto Both = Icc(P3, Third, {2, 3, 1});
    Both.push_back({JPEG_APP0 + 1, Exif(5, true)});
    Photos.push_back({"exif-and-icc.jpg", Both});
    for (const TPhoto& P : Photos) {
        TSeed S = Seeds[0];
        S.Name = P.Name.c_str();
        if (!Write(argv[1], S, TrailerBytes, Index++, P.Segments)) {
            std::fprintf(stderr, "cannot write %s/%s\n", argv[1], S.Name);
            return 1;
        }
    }
    // Gray with a profile: colour management of gray pixels.
    TSeed Gray = Seeds[4];
    Gray.Name = "gray-icc.jpg";
    if (!Write(argv[1], Gray, TrailerBytes, Index++, Icc(Adobe, 65519, {1})))
        return 1;
    return 0;
}
