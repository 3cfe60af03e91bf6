// The stream source and destination managers, driven through the library.

#include "JPEGTestUtil.h"
#include "jpeg/JPEGBitmap.h"
#include "jpeg/JPEGBoundary.h"
#include "jpeg/StreamManagers.h"

#include <gtest/gtest.h>

#include <limits>

using namespace jpegtest;
using namespace pictora;

namespace {

// A memory stream that records the size of every Write and can be told to
// accept fewer bytes or to raise from a given call on.
class TRecordingStream : public TMemoryStream {
public:
    std::vector<int32_t> Writes;
    int ShortWriteAt = -1;  // this Write (counting from 0) accepts one byte less
    int ThrowWriteAt = -1;
    // Compared with Reads before Reads is incremented, so 1 raises on the second Read call, and
    // the raising call is not counted.
    int ThrowReadAt = -1;
    int FailReadFrom = -1;         // from this Read on, report FailedCount
    int32_t FailedCount = -1;
    // Counts every Read call that returns, failed ones included; the tests set it back to 0 with
    // the position when they reuse the stream for a second decode.
    int Reads = 0;

    // Index is taken before push_back, so the first call is 0 and -1 in ShortWriteAt or
    // ThrowWriteAt never matches; a short write stores and reports Count - 1 bytes.
    int32_t Write(const void* Buffer, int32_t Count) override
    {
        const int Index = int(Writes.size());
        Writes.push_back(Count);
        if (Index == ThrowWriteAt)
            throw EWriteError(QStringLiteral("disk gone"));
        if (Index == ShortWriteAt)
            return TMemoryStream::Write(Buffer, Count - 1);
        return TMemoryStream::Write(Buffer, Count);
    }
    int32_t Read(void* Buffer, int32_t Count) override
    {
        if (Reads == ThrowReadAt)
            throw EReadError(QStringLiteral("device gone"));
        // A failed read moves no data and leaves the position alone, but it still counts, so every
        // later call fails too.
        if (FailReadFrom >= 0 && Reads >= FailReadFrom) {
            ++Reads;
            return FailedCount;
        }
        ++Reads;
        return TMemoryStream::Read(Buffer, Count);
    }
};

// Compresses Pixels through the stream destination, with an optional comment
// segment of CommentBytes payload bytes.
void CompressTo(TStream& Stream, const TPixels& Pixels, int CommentBytes = -1)
{
    // The colour space and size are set before jpeg_set_defaults, which takes its defaults from
    // in_color_space.
    TJPEGCompress C;
    C->in_color_space = JCS_RGB;
    C->input_components = 3;
    C->image_width = JDIMENSION(Pixels.Width);
    C->image_height = JDIMENSION(Pixels.Height);
    // Each library call runs in its own Guard; the tests expect library errors to come out as
    // EJPEGError and the stream's own exceptions unchanged.
    C.Guard([&] {
        jpeg_set_defaults(C.Info());
        SetStreamDest(C.Info(), Stream);
        jpeg_start_compress(C.Info(), TRUE);
    });
    // The marker goes after jpeg_start_compress and before the first scanline, where the library
    // accepts it; -1 writes none, and 0 writes a 4-byte segment of marker and length only.
    if (CommentBytes >= 0) {
        std::vector<JOCTET> Text(size_t(CommentBytes), JOCTET('c'));
        C.Guard([&] { jpeg_write_marker(C.Info(), JPEG_COM, Text.data(), unsigned(CommentBytes)); });
    }
    for (int Y = 0; Y < Pixels.Height; ++Y) {
        // jpeg_write_scanlines takes non-const rows but only reads them.
        JSAMPROW Row = const_cast<JSAMPROW>(Pixels.At(0, Y));
        C.Guard([&] { jpeg_write_scanlines(C.Info(), &Row, 1); });
    }
    C.Guard([&] { jpeg_finish_compress(C.Info()); });
}

// Decodes everything in Stream through the stream source; returns the rows.
int DecodeAll(TJPEGDecompress& D, TStream& Stream)
{
    D.Guard([&] {
        SetStreamSource(D.Info(), Stream);
        jpeg_read_header(D.Info(), TRUE);
        jpeg_start_decompress(D.Info());
    });
    // The row buffer is sized only after jpeg_start_decompress, which sets output_width and
    // output_components.
    std::vector<JSAMPLE> Row(size_t(D->output_width) * D->output_components);
    int Rows = 0;
    // The result counts the rows actually returned; a cut file still yields output_height rows,
    // with the missing part filled and warnings raised.
    while (D->output_scanline < D->output_height) {
        JSAMPROW P = Row.data();
        JDIMENSION N = 0;
        D.Guard([&] { N = jpeg_read_scanlines(D.Info(), &P, 1); });
        Rows += int(N);
    }
    D.Guard([&] { jpeg_finish_decompress(D.Info()); });
    return Rows;
}

}  // namespace

TEST(StreamSource, EmptyStreamIsAFatalErrorWithTheLibraryText)
{
    TMemoryStream Empty;
    TJPEGDecompress D;
    try {
        DecodeAll(D, Empty);
        FAIL() << "no error";
    } catch (const EJPEGError& E) {
        // The message is the library's own text for input that gives no bytes at the first fill.
        EXPECT_EQ(E.Message(), QStringLiteral("Empty input file"));
    }
}

TEST(StreamSource, TruncatedStreamWarnsAndDecodesEveryRow)
{
    const QByteArray Full = MakeJPEG(PhotoPattern(64, 48, 3));
    TMemoryStream Stream;
    Fill(Stream, Full.left(Full.size() / 2));
    TJPEGDecompress D;
    EXPECT_EQ(DecodeAll(D, Stream), 48);
    EXPECT_GE(D.Warnings(), 1);
}

// A read that fails with a negative count ends the data like the end of the
// stream does: nothing at the first fill is an empty input, after some data
// it is the premature end, and every further fill gives the marker again.
TEST(StreamSource, ReadReportingANegativeCountEndsTheData)
{
    const QByteArray Jpeg = MakeJPEG(PhotoPattern(300, 200, 3));
    // More than one 10240-byte block, so letting only the first Read through leaves the data cut
    // partway.
    ASSERT_GT(Jpeg.size(), 10240);
    for (int32_t Count : {-1, std::numeric_limits<int32_t>::min()}) {
        SCOPED_TRACE(Count);
        TRecordingStream Stream;
        Fill(Stream, Jpeg);
        Stream.FailedCount = Count;
        Stream.FailReadFrom = 0;
        TJPEGDecompress Empty;
        try {
            DecodeAll(Empty, Stream);
            ADD_FAILURE() << "no error";
        } catch (const EJPEGError& E) {
            EXPECT_EQ(E.Message().toStdString(), "Empty input file");
        }
        // Position and Reads go back to the start so FailReadFrom = 1 passes exactly the first
        // block.
        Stream.SetPosition(0);
        Stream.Reads = 0;
        Stream.FailReadFrom = 1;
        TJPEGDecompress Cut;
        EXPECT_EQ(DecodeAll(Cut, Stream), 200);
        EXPECT_GE(Cut.Warnings(), 1);
    }
}

TEST(StreamSource, SkipPastTheEndTerminatesWithOneWarningPerRefill)
{
    TMemoryStream Stream;
    Fill(Stream, QByteArray(100, 'x'));
    TJPEGDecompress D;
    D.Guard([&] {
        SetStreamSource(D.Info(), Stream);
        (*D->src->init_source)(D.Info());
        (*D->src->fill_input_buffer)(D.Info());
    });
    ASSERT_EQ(D->src->bytes_in_buffer, 100u);
    D.Guard([&] { (*D->src->skip_input_data)(D.Info(), 100 + 2 * 1000 + 1); });
    // 100 real bytes, then 1000 refills of two marker bytes, then one more.
    EXPECT_EQ(D.Warnings(), 1001);
    // The byte left is the second of the two marker bytes, 0xD9: 2001 bytes skipped after the real
    // 100 take 1000 full refills and one byte of the next.
    EXPECT_EQ(D->src->bytes_in_buffer, 1u);
    EXPECT_EQ(D->src->next_input_byte[0], JOCTET(JPEG_EOI));
    // Skips of zero or a negative count leave the buffer as it is.
    D.Guard([&] { (*D->src->skip_input_data)(D.Info(), 0); (*D->src->skip_input_data)(D.Info(), -5); });
    EXPECT_EQ(D->src->bytes_in_buffer, 1u);
}

TEST(StreamSource, LeavesTheStreamWhereTheLastBlockReadEnded)
{
    const QByteArray Jpeg = MakeJPEG(PhotoPattern(400, 300, 3));
    ASSERT_GT(Jpeg.size(), 10240);
    TMemoryStream Stream;
    // The trailing bytes give the source enough to read whole blocks past the end of the JPEG.
    Fill(Stream, QByteArray(7, 'p') + Jpeg + QByteArray(50000, 't'));
    Stream.SetPosition(7);
    TJPEGBitmap Bitmap;
    Bitmap.LoadFromStream(Stream);
    EXPECT_EQ(Bitmap.Width(), 400);
    // Reading starts at 7 and goes in 10240-byte blocks, so the stream ends a whole number of
    // blocks on, at or past the JPEG's end.
    EXPECT_EQ((Stream.Position() - 7) % 10240, 0);
    EXPECT_GE(Stream.Position() - 7, Jpeg.size());
}

TEST(StreamSource, InstalledAgainReusesTheRecordAndReadsTheNewStream)
{
    TMemoryStream First, Second;
    Fill(First, MakeJPEG(PhotoPattern(30, 20, 3)));
    Fill(Second, QByteArray(5, 'z') + MakeJPEG(PhotoPattern(17, 9, 1), {JCS_GRAYSCALE}));
    // The source reads from the stream's current position, so the five leading bytes are never
    // seen.
    Second.SetPosition(5);
    TJPEGDecompress D;
    EXPECT_EQ(DecodeAll(D, First), 20);
    jpeg_source_mgr* Record = D->src;
    EXPECT_EQ(DecodeAll(D, Second), 9);
    EXPECT_EQ(D->src, Record);
    EXPECT_EQ(D->output_width, 17u);
}

// Only a record of our own is reused: another manager's record (here the
// library's memory source and destination) is refused, not written past.
TEST(StreamManagers, AnotherManagersRecordIsRefused)
{
    const QByteArray Jpeg = MakeJPEG(PhotoPattern(30, 20, 3));
    TMemoryStream Stream;
    Fill(Stream, Jpeg);
    TJPEGDecompress D;
    // The memory source is installed over only 100 bytes; its record belongs to the library, so
    // SetStreamSource must throw rather than reuse it.
    D.Guard([&] { jpeg_mem_src(D.Info(), reinterpret_cast<const unsigned char*>(Jpeg.constData()), 100); });
    EXPECT_THROW(D.Guard([&] { SetStreamSource(D.Info(), Stream); }), EJPEGError);

    TJPEGCompress C;
    unsigned char* Out = nullptr;
    unsigned long Size = 0;
    C.Guard([&] { jpeg_mem_dest(C.Info(), &Out, &Size); });
    EXPECT_THROW(C.Guard([&] { SetStreamDest(C.Info(), Stream); }), EJPEGError);
    std::free(Out);
}

TEST(StreamSource, ExceptionFromTheStreamPassesThroughUnchanged)
{
    TRecordingStream Stream;
    Fill(Stream, MakeJPEG(PhotoPattern(300, 300, 3)));
    Stream.ThrowReadAt = 1;  // the second block
    TJPEGBitmap Bitmap;
    // The 3 x 2 size is kept after the failed load, so a failed load leaves the bitmap unchanged.
    Bitmap.SetSize(3, 2);
    EXPECT_THROW(Bitmap.LoadFromStream(Stream), EReadError);
    EXPECT_EQ(Bitmap.Width(), 3);
    EXPECT_EQ(Bitmap.Height(), 2);
}

TEST(StreamDest, WritesFullBlocksThenTheRemainderFromTheCurrentPosition)
{
    TRecordingStream Stream;
    Stream.Write("abc", 3);
    // The three bytes were written directly, so clearing Writes leaves only the destination's
    // calls; the output goes on after them, as the final memcmp of "abc" followed by the SOI
    // marker shows.
    Stream.Writes.clear();
    CompressTo(Stream, PhotoPattern(300, 200, 3));
    ASSERT_GE(Stream.Writes.size(), 2u);
    int64_t Total = 0;
    for (size_t I = 0; I < Stream.Writes.size(); ++I) {
        if (I + 1 < Stream.Writes.size())
            EXPECT_EQ(Stream.Writes[I], 10240);
        Total += Stream.Writes[I];
    }
    EXPECT_GT(Stream.Writes.back(), 0);
    EXPECT_LE(Stream.Writes.back(), 10240);
    EXPECT_EQ(Stream.Size(), 3 + Total);
    EXPECT_EQ(std::memcmp(Stream.Memory(), "abc\xFF\xD8", 5), 0);
}

TEST(StreamDest, ExactMultipleOfTheBlockSizeMakesNoEmptyWrite)
{
    const TPixels Pixels = PhotoPattern(40, 30, 3);
    TRecordingStream Probe;
    CompressTo(Probe, Pixels, 0);  // a comment segment of 4 bytes
    // Base is the file without the comment segment; a payload of Target - Base - 4 makes the file
    // exactly Target bytes, e.g. Base 900 gives 9336 for 10240, and then every write is a full
    // block with no empty one after.
    const int64_t Base = Probe.Size() - 4;
    for (int64_t Target : {int64_t(10240), int64_t(20480)}) {
        TRecordingStream Stream;
        CompressTo(Stream, Pixels, int(Target - Base - 4));
        EXPECT_EQ(Stream.Size(), Target);
        EXPECT_EQ(Stream.Writes, std::vector<int32_t>(size_t(Target / 10240), 10240));
    }
}

TEST(StreamDest, ShortWriteIsTheLibraryWriteError)
{
    // -2 marks the last write; its index comes from a probe compression of the same pixels, which
    // makes the same writes.
    for (int At : {0, -2}) {  // a full block, and the final remainder
        TRecordingStream Probe;
        CompressTo(Probe, PhotoPattern(400, 300, 3));
        ASSERT_GE(Probe.Writes.size(), 2u);
        TRecordingStream Stream;
        Stream.ShortWriteAt = At >= 0 ? At : int(Probe.Writes.size()) - 1;
        try {
            CompressTo(Stream, PhotoPattern(400, 300, 3));
            ADD_FAILURE() << "no error";
        } catch (const EJPEGError& E) {
            EXPECT_EQ(E.Message(), QStringLiteral("Output file write error --- out of disk space?"));
        }
    }
}

// The same through TJPEGBitmap::SaveToStream, for a full block and for the
// last partial one.
TEST(StreamDest, ShortWriteFromTheBitmapEncoderIsTheLibraryWriteError)
{
    TJPEGBitmap Bitmap;
    Bitmap.SetSize(400, 300);
    QImage& Image = Bitmap.ImageForWriting();
    const TPixels P = PhotoPattern(400, 300, 3);
    for (int Y = 0; Y < 300; ++Y)
        for (int X = 0; X < 400; ++X)
            Image.setPixel(X, Y, qRgb(P.At(X, Y)[0], P.At(X, Y)[1], P.At(X, Y)[2]));
    TRecordingStream Probe;
    Bitmap.SaveToStream(Probe);
    ASSERT_GE(Probe.Writes.size(), 2u);
    for (int At : {0, int(Probe.Writes.size()) - 1}) {
        TRecordingStream Stream;
        Stream.ShortWriteAt = At;
        try {
            Bitmap.SaveToStream(Stream);
            ADD_FAILURE() << "no error";
        } catch (const EJPEGError& E) {
            EXPECT_EQ(E.Message(), QStringLiteral("Output file write error --- out of disk space?"));
        }
        // The same stream is reused for a raising write; Writes is cleared because the write index
        // is taken from its size.
        Stream.ThrowWriteAt = At;
        Stream.ShortWriteAt = -1;
        Stream.Writes.clear();
        EXPECT_THROW(Bitmap.SaveToStream(Stream), EWriteError);
    }
}

TEST(StreamDest, ExceptionFromTheStreamPassesThroughUnchanged)
{
    TRecordingStream Stream;
    // Raising at the very first write shows the stream's exception is not turned into EJPEGError.
    Stream.ThrowWriteAt = 0;
    EXPECT_THROW(CompressTo(Stream, PhotoPattern(120, 100, 3)), EWriteError);
}

TEST(HeaderSegments, CommentsOfAnyLengthDecodeAsWithout)
{
    const QByteArray Plain = MakeJPEG(PhotoPattern(33, 21, 3));
    TJPEGBitmap Reference;
    TMemoryStream Stream;
    Fill(Stream, Plain);
    Reference.LoadFromStream(Stream);
    const TPixels Expected = BitmapRGB(Reference);
    // The length field counts its own two bytes, so the payload is Length - 2: 2 is an empty
    // comment, 65535 the largest, and 10239, 10240 and 20000 end around the 10240-byte read
    // blocks; the 0xFF payload bytes must be skipped as data, not taken as markers.
    for (int Length : {2, 3, 10239, 10240, 20000, 65535}) {
        SCOPED_TRACE(Length);
        Fill(Stream, WithSegmentAfterSOI(Plain, JPEG_COM, QByteArray(Length - 2, '\xFF')));
        TJPEGBitmap Bitmap;
        Bitmap.LoadFromStream(Stream);
        EXPECT_EQ(FirstDifference(BitmapRGB(Bitmap), Expected), -1);
    }
}
