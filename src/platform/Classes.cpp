/*
 * Implements the streams: the helpers of TStream built on the virtual Read, Write and Seek, a
 * TFileStream over an unbuffered QFile, and a TMemoryStream over a byte vector with its own
 * position. ReadBuffer and WriteBuffer turn a short transfer into an exception, and CopyFrom,
 * LoadFromStream and SaveToStream move data in bounded chunks through them.
 */
#include "platform/Classes.h"

#include <algorithm>
#include <cstring>

namespace pictora {

int64_t TStream::Size()
{
    // The size is the end position found by seeking there; the old position is restored
    // afterwards.
    const int64_t Pos = Seek(0, soCurrent);
    const int64_t End = Seek(0, soEnd);
    Seek(Pos, soBeginning);
    return End;
}

void TStream::ReadBuffer(void* Buffer, int32_t Count)
{
    // A zero count returns without calling Read at all.
    if (Count != 0 && Read(Buffer, Count) != Count)
        throw EReadError(QStringLiteral("Stream read error"));
}

void TStream::WriteBuffer(const void* Buffer, int32_t Count)
{
    if (Count != 0 && Write(Buffer, Count) != Count)
        throw EWriteError(QStringLiteral("Stream write error"));
}

int64_t TStream::CopyFrom(TStream& Source, int64_t Count)
{
    // A count of 0 means the whole source from its start; an empty source then copies nothing.
    if (Count == 0) {
        Source.SetPosition(0);
        Count = Source.Size();
    }
    // The block holds at most 1 MiB plus one byte; with Count 10 it is 11 bytes and one pass moves
    // all 10.
    std::vector<uint8_t> Block(size_t(std::min<int64_t>(Count, 1 << 20)) + 1);
    int64_t Left = Count;
    while (Left > 0) {
        const int32_t N = int32_t(std::min<int64_t>(Left, int64_t(Block.size())));
        // A short read raises EReadError mid-copy and leaves the bytes already written in this
        // stream.
        Source.ReadBuffer(Block.data(), N);
        WriteBuffer(Block.data(), N);
        Left -= N;
    }
    return Count;
}

TFileStream::TFileStream(const QString& FileName, uint16_t Mode) : FFileName(FileName), FFile(FileName)
{
    // fmCreate opens for reading and writing and empties any file that already exists.
    if (Mode == fmCreate) {
        if (!FFile.open(QIODevice::ReadWrite | QIODevice::Truncate | QIODevice::Unbuffered))
            throw EFCreateError(QStringLiteral("Cannot create file %1").arg(FileName));
        return;
    }
    QIODevice::OpenMode OpenMode = QIODevice::Unbuffered;
    // The low two bits choose the access; fmOpenRead and the unused value 3 both open read-only.
    // ExistingOnly keeps the write modes from creating a file.
    switch (Mode & 3) {
    case fmOpenWrite: OpenMode |= QIODevice::WriteOnly | QIODevice::ExistingOnly; break;
    case fmOpenReadWrite: OpenMode |= QIODevice::ReadWrite | QIODevice::ExistingOnly; break;
    default: OpenMode |= QIODevice::ReadOnly; break;
    }
    if (!FFile.open(OpenMode))
        throw EFOpenError(FileName, FFile.errorString());
}

TFileStream::~TFileStream() = default;

int32_t TFileStream::Read(void* Buffer, int32_t Count)
{
    if (Count <= 0)
        return 0;
    const qint64 N = FFile.read(static_cast<char*>(Buffer), Count);
    // A QFile error counts as zero bytes moved, keeping the result non-negative.
    return N < 0 ? 0 : int32_t(N);
}

int32_t TFileStream::Write(const void* Buffer, int32_t Count)
{
    if (Count <= 0)
        return 0;
    const qint64 N = FFile.write(static_cast<const char*>(Buffer), Count);
    return N < 0 ? 0 : int32_t(N);
}

int64_t TFileStream::Seek(int64_t Offset, TSeekOrigin Origin)
{
    int64_t Target = Offset;
    if (Origin == soCurrent)
        Target += FFile.pos();
    else if (Origin == soEnd)
        Target += FFile.size();
    // A negative target leaves the position where it was; the return value is the position
    // actually reached.
    if (Target >= 0)
        FFile.seek(Target);
    return FFile.pos();
}

int64_t TFileStream::Size() { return FFile.size(); }

int32_t TMemoryStream::Read(void* Buffer, int32_t Count)
{
    // Available is negative when a seek has gone past the end; the clamp then makes the read
    // return 0.
    const int64_t Available = int64_t(FData.size()) - FPosition;
    const int32_t N = int32_t(std::clamp<int64_t>(std::min<int64_t>(Count, Available), 0, INT32_MAX));
    if (N > 0) {
        std::memcpy(Buffer, FData.data() + FPosition, size_t(N));
        FPosition += N;
    }
    return N;
}

int32_t TMemoryStream::Write(const void* Buffer, int32_t Count)
{
    if (Count <= 0)
        return 0;
    const int64_t End = FPosition + Count;
    // Writing past the end grows the vector, and any gap left by an earlier seek is filled with
    // zero bytes.
    if (End > int64_t(FData.size()))
        FData.resize(size_t(End));
    std::memcpy(FData.data() + FPosition, Buffer, size_t(Count));
    FPosition = End;
    return Count;
}

int64_t TMemoryStream::Seek(int64_t Offset, TSeekOrigin Origin)
{
    int64_t Target = Offset;
    if (Origin == soCurrent)
        Target += FPosition;
    else if (Origin == soEnd)
        Target += int64_t(FData.size());
    if (Target >= 0)
        FPosition = Target;
    return FPosition;
}

void TMemoryStream::SetSize(int64_t NewSize)
{
    FData.resize(size_t(std::max<int64_t>(NewSize, 0)));
    // The position is pulled back to the new end when the block shrinks.
    FPosition = std::min<int64_t>(FPosition, int64_t(FData.size()));
}

void TMemoryStream::Clear()
{
    FData.clear();
    FPosition = 0;
}

void TMemoryStream::LoadFromStream(TStream& Stream)
{
    // Loads the whole source from its start, in chunks of at most 1 GiB because ReadBuffer takes
    // an int32_t count.
    Stream.SetPosition(0);
    const int64_t N = Stream.Size();
    SetSize(N);
    FPosition = 0;
    int64_t Done = 0;
    while (Done < N) {
        const int32_t Chunk = int32_t(std::min<int64_t>(N - Done, 1 << 30));
        Stream.ReadBuffer(FData.data() + Done, Chunk);
        Done += Chunk;
    }
}

void TMemoryStream::LoadFromFile(const QString& FileName)
{
    TFileStream File(FileName, fmOpenRead);
    LoadFromStream(File);
}

void TMemoryStream::SaveToStream(TStream& Stream)
{
    // Writes the whole block from its start whatever the position, and leaves FPosition unchanged.
    int64_t Done = 0;
    const int64_t N = int64_t(FData.size());
    while (Done < N) {
        const int32_t Chunk = int32_t(std::min<int64_t>(N - Done, 1 << 30));
        Stream.WriteBuffer(FData.data() + Done, Chunk);
        Done += Chunk;
    }
}

void TMemoryStream::SaveToFile(const QString& FileName)
{
    TFileStream File(FileName, fmCreate);
    SaveToStream(File);
}

}  // namespace pictora
