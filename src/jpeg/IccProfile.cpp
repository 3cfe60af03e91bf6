/*
 * Joins an ICC profile from APP2 chunks and splits one into chunks. TIccAssembler takes the chunk
 * count from the first chunk that carries one and stores each chunk's data by sequence number. Any
 * inconsistency marks it broken for good, and Profile joins the parts only when every one was
 * filled.
 */
#include "jpeg/IccProfile.h"

#include <cstring>

namespace pictora {

bool IsIccPayload(const uint8_t* Data, size_t Size)
{
    return Data && Size >= IccChunkHeaderSize && std::memcmp(Data, IccSignature, IccSignatureSize) == 0;
}

void TIccAssembler::Add(const uint8_t* Data, size_t Size)
{
    if (FBroken || !IsIccPayload(Data, Size))
        return;
    const int Seq = Data[IccSignatureSize];
    const int Count = Data[IccSignatureSize + 1];
    // A chunk with count 0 before any count is set still reaches the check below and breaks the
    // set, because no sequence number lies within 1..0.
    if (FCount == 0 && Count > 0) {
        FCount = Count;
        FParts.resize(Count);
    }
    if (Count != FCount || Seq < 1 || Seq > Count || !FParts[Seq - 1].isNull()) {
        FBroken = true;
        return;
    }
    // Never null once set, even when empty: a repeat is then noticed.
    FParts[Seq - 1] = QByteArray(reinterpret_cast<const char*>(Data + IccChunkHeaderSize),
                                 qsizetype(Size - IccChunkHeaderSize));
    // A QByteArray built from zero bytes may be null, so an empty chunk is replaced by an empty
    // array that is not null.
    if (FParts[Seq - 1].isNull())
        FParts[Seq - 1] = QByteArray("", 0);
}

QByteArray TIccAssembler::Profile() const
{
    if (FBroken || FCount == 0)
        return {};
    QByteArray Whole;
    for (const QByteArray& Part : FParts) {
        if (Part.isNull())
            return {};
        Whole += Part;
    }
    return Whole;
}

QList<QByteArray> SplitIccProfile(const QByteArray& Profile)
{
    // This rounds up: a 70000-byte profile at 65519 bytes per chunk gives 2 chunks.
    const qsizetype Chunks = (Profile.size() + qsizetype(MaxIccChunkData) - 1) / qsizetype(MaxIccChunkData);
    if (Chunks == 0 || Chunks > 255)
        return {};
    QList<QByteArray> Payloads;
    for (qsizetype I = 0; I < Chunks; ++I) {
        QByteArray P(IccSignature, qsizetype(IccSignatureSize));
        // Chunks is at most 255, so both the 1-based number and the count fit in one byte each.
        P.append(char(I + 1)).append(char(Chunks));
        P.append(Profile.mid(I * qsizetype(MaxIccChunkData), qsizetype(MaxIccChunkData)));
        Payloads.append(P);
    }
    return Payloads;
}

}  // namespace pictora
