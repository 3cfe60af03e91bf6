// ICC profiles in JPEG files: the profile is split over APP2 segments, each
// "ICC_PROFILE\0", its sequence number (1-based), the number of segments, and
// a part of the profile.
#pragma once

#include <QByteArray>
#include <QList>

#include <cstddef>
#include <cstdint>

namespace pictora {

inline constexpr char IccSignature[] = "ICC_PROFILE";  // with the array's own NUL: 12 bytes
inline constexpr size_t IccSignatureSize = 12;
inline constexpr size_t IccChunkHeaderSize = IccSignatureSize + 2;
// The most profile bytes one segment carries (a segment holds 65533 bytes
// after its length).
inline constexpr size_t MaxIccChunkData = 65533 - IccChunkHeaderSize;

// True when the APP2 payload starts with the ICC signature.
bool IsIccPayload(const uint8_t* Data, size_t Size);

// Assembles the profile from APP2 payloads in file order (payloads without
// the signature are ignored). The chunks may come in any order; the set is
// refused (empty result) when the counts differ, a number is 0, above the
// count or repeated, one is missing, or no chunk carries data.
class TIccAssembler {
public:
    void Add(const uint8_t* Data, size_t Size);
    QByteArray Profile() const;

private:
    QList<QByteArray> FParts;  // by sequence number - 1
    int FCount = 0;
    bool FBroken = false;
};

// The APP2 payloads that carry Profile, in order; none for an empty profile
// or one that needs more than 255 segments.
QList<QByteArray> SplitIccProfile(const QByteArray& Profile);

}  // namespace pictora
