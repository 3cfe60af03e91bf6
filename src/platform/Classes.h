// Streams: the byte sources and sinks that graphics and the JPEG codec read
// from and write to.
#pragma once

#include "platform/SysUtils.h"
#include "platform/Types.h"

#include <QFile>
#include <QString>
#include <cstdint>
#include <vector>

namespace pictora {

constexpr uint16_t fmOpenRead = 0x0000;
constexpr uint16_t fmOpenWrite = 0x0001;
constexpr uint16_t fmOpenReadWrite = 0x0002;
constexpr uint16_t fmCreate = 0xFFFF;

enum TSeekOrigin { soBeginning, soCurrent, soEnd };

class PICTORA_EXPORT TStream : public TObject {
public:
    // Moves up to Count bytes and returns how many were moved; 0 at the end of
    // the data, fewer than asked at the end or on failure, never negative.
    virtual int32_t Read(void* Buffer, int32_t Count) = 0;
    virtual int32_t Write(const void* Buffer, int32_t Count) = 0;
    // Returns the new position in bytes from the start.
    virtual int64_t Seek(int64_t Offset, TSeekOrigin Origin) = 0;

    int64_t Position() { return Seek(0, soCurrent); }
    void SetPosition(int64_t Pos) { Seek(Pos, soBeginning); }
    virtual int64_t Size();

    // All or nothing: raise EReadError / EWriteError when fewer bytes move.
    void ReadBuffer(void* Buffer, int32_t Count);
    void WriteBuffer(const void* Buffer, int32_t Count);
    // Copies Count bytes (the whole stream from its start when Count is 0).
    int64_t CopyFrom(TStream& Source, int64_t Count);
};

// A file opened as TFileStream(name, fmOpenRead) or TFileStream(name, fmCreate).
// Raises EFOpenError / EFCreateError when the file cannot be opened.
class PICTORA_EXPORT TFileStream : public TStream {
public:
    TFileStream(const QString& FileName, uint16_t Mode);
    ~TFileStream() override;
    TFileStream(const TFileStream&) = delete;
    TFileStream& operator=(const TFileStream&) = delete;

    int32_t Read(void* Buffer, int32_t Count) override;
    int32_t Write(const void* Buffer, int32_t Count) override;
    int64_t Seek(int64_t Offset, TSeekOrigin Origin) override;
    int64_t Size() override;
    const QString& FileName() const { return FFileName; }

private:
    QString FFileName;
    QFile FFile;
};

// A growable block of memory with a position.
class PICTORA_EXPORT TMemoryStream : public TStream {
public:
    TMemoryStream() = default;
    int32_t Read(void* Buffer, int32_t Count) override;
    int32_t Write(const void* Buffer, int32_t Count) override;
    int64_t Seek(int64_t Offset, TSeekOrigin Origin) override;
    int64_t Size() override { return int64_t(FData.size()); }

    uint8_t* Memory() { return FData.data(); }
    const uint8_t* Memory() const { return FData.data(); }
    void SetSize(int64_t NewSize);
    void Clear();
    void LoadFromStream(TStream& Stream);
    void LoadFromFile(const QString& FileName);
    void SaveToStream(TStream& Stream);
    void SaveToFile(const QString& FileName);

private:
    std::vector<uint8_t> FData;
    int64_t FPosition = 0;
};

}  // namespace pictora
