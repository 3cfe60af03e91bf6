/*
 * Checks the stream classes through their public calls: a memory stream's byte counts, short reads
 * at the end, seeking from the end and current position, growth when writing past the end, and
 * clearing; then a file stream's open and create failures, a write-then-read round trip, and
 * loading that file into a memory stream.
 */
#include "platform/Classes.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace pictora;

TEST(Streams, MemoryStreamReadWriteCountsAndSeek)
{
    TMemoryStream S;
    const char Data[] = "abcdefgh";
    EXPECT_EQ(S.Write(Data, 8), 8);
    EXPECT_EQ(S.Write(Data, 0), 0);
    EXPECT_EQ(S.Size(), 8);
    EXPECT_EQ(S.Position(), 8);
    char Out[16] = {};
    EXPECT_EQ(S.Read(Out, 4), 0);  // at the end
    S.SetPosition(5);
    EXPECT_EQ(S.Read(Out, 16), 3);  // fewer than asked at the end
    EXPECT_EQ(std::string(Out, 3), "fgh");
    // Size is 8, so the end minus 2 gives 6, and the current position plus 1 then gives 7.
    EXPECT_EQ(S.Seek(-2, soEnd), 6);
    EXPECT_EQ(S.Seek(1, soCurrent), 7);
    S.SetPosition(10);  // writing past the end grows the stream
    EXPECT_EQ(S.Write("xy", 2), 2);
    EXPECT_EQ(S.Size(), 12);
    S.SetPosition(0);
    // Only 12 bytes exist, so asking ReadBuffer for 13 throws instead of returning a short count
    // as Read does.
    EXPECT_THROW(S.ReadBuffer(Out, 13), EReadError);
    S.Clear();
    EXPECT_EQ(S.Size(), 0);
    EXPECT_EQ(S.Position(), 0);
}

TEST(Streams, FileStreamOpenErrorsAndRoundTrip)
{
    QTemporaryDir Dir;
    ASSERT_TRUE(Dir.isValid());
    const QString Missing = Dir.filePath("missing.bin");
    EXPECT_THROW(TFileStream(Missing, fmOpenRead), EFOpenError);
    EXPECT_THROW(TFileStream(Dir.filePath("no/such/folder/x.bin"), fmCreate), EFCreateError);

    const QString Name = Dir.filePath("data.bin");
    {
        // Out lives only in this block, so it is gone before In opens the same file.
        TFileStream Out(Name, fmCreate);
        EXPECT_EQ(Out.Write("hello world", 11), 11);
    }
    TFileStream In(Name, fmOpenRead);
    EXPECT_EQ(In.Size(), 11);
    char Buf[32] = {};
    EXPECT_EQ(In.Read(Buf, 5), 5);
    // Only 6 of the 11 bytes remain after the first 5, though 32 are asked for.
    EXPECT_EQ(In.Read(Buf + 5, 32), 6);
    EXPECT_EQ(In.Read(Buf, 1), 0);
    EXPECT_EQ(std::string(Buf, 11), "hello world");
    EXPECT_EQ(In.Write("x", 1), 0);  // opened for reading only

    TMemoryStream M;
    M.LoadFromFile(Name);
    EXPECT_EQ(M.Size(), 11);
    EXPECT_EQ(std::memcmp(M.Memory(), "hello world", 11), 0);
}
