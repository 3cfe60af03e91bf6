/*
 * Decodes name bytes as UTF-8, keeping each invalid byte as the lone surrogate 0xDC00 + byte, and
 * encodes such a string back to the same bytes. NameFromBytes walks the bytes with SequenceLength.
 * BytesOfName encodes the runs between kept characters as UTF-8 and puts each kept byte back raw.
 * A kept character must not follow a high surrogate, so the second half of a real supplementary
 * character is never taken as a byte.
 */
#include "platform/NameBytes.h"

namespace pictora {

namespace {

constexpr char16_t KeptFirst = 0xDC80, KeptLast = 0xDCFF;

// The length of the valid UTF-8 sequence at Bytes[i], 0 when there is none
// (overlong forms, encoded surrogates and values above U+10FFFF are invalid).
int SequenceLength(const QByteArray& Bytes, qsizetype i, char32_t& Code)
{
    const auto B = [&](qsizetype k) { return uint8_t(Bytes[k]); };
    const uint8_t Lead = B(i);
    int Length;
    if (Lead < 0x80) {
        Code = Lead;
        return 1;
    } else if (Lead >= 0xC2 && Lead <= 0xDF) {
        Length = 2, Code = Lead & 0x1F;
    } else if (Lead >= 0xE0 && Lead <= 0xEF) {
        Length = 3, Code = Lead & 0x0F;
    } else if (Lead >= 0xF0 && Lead <= 0xF4) {
        Length = 4, Code = Lead & 0x07;
    } else {
        return 0;
    }
    if (i + Length > Bytes.size())
        return 0;
    for (int k = 1; k < Length; ++k) {
        if ((B(i + k) & 0xC0) != 0x80)
            return 0;
        Code = Code << 6 | (B(i + k) & 0x3F);
    }
    // Smallest[Length] is the lowest code that needs Length bytes; e.g. E0 80 80 gives Code 0,
    // below 0x800, and is rejected as overlong.
    static constexpr char32_t Smallest[] = {0, 0, 0x80, 0x800, 0x10000};
    if (Code < Smallest[Length] || Code > 0x10FFFF || (Code >= 0xD800 && Code <= 0xDFFF))
        return 0;
    return Length;
}

bool IsKept(const QString& S, qsizetype i)
{
    const char16_t C = S[i].unicode();
    return C >= KeptFirst && C <= KeptLast && (i == 0 || !S[i - 1].isHighSurrogate());
}

}  // namespace

QString NameFromBytes(const QByteArray& Bytes)
{
    QString Result;
    Result.reserve(Bytes.size());
    for (qsizetype i = 0; i < Bytes.size();) {
        char32_t Code = 0;
        const int Length = SequenceLength(Bytes, i, Code);
        if (Length == 0) {
            // Bytes below 0x80 always decode, so a kept byte lands in 0xDC80..0xDCFF; e.g. a lone
            // 0xFF becomes U+DCFF and decoding resumes at the next byte.
            Result += QChar(char16_t(0xDC00 + uint8_t(Bytes[i])));
            ++i;
            continue;
        }
        if (Code >= 0x10000)
            Result += QString::fromUcs4(&Code, 1);
        else
            Result += QChar(char16_t(Code));
        i += Length;
    }
    return Result;
}

QByteArray BytesOfName(const QString& Name)
{
    if (!HasKeptBytes(Name))
        return Name.toUtf8();
    QByteArray Result;
    qsizetype Plain = 0;  // start of the run not yet converted
    for (qsizetype i = 0; i < Name.size(); ++i)
        if (IsKept(Name, i)) {
            Result += QStringView(Name).mid(Plain, i - Plain).toUtf8();
            Result += char(Name[i].unicode() - 0xDC00);
            Plain = i + 1;
        }
    Result += QStringView(Name).mid(Plain).toUtf8();
    return Result;
}

bool HasKeptBytes(const QString& Name)
{
    for (qsizetype i = 0; i < Name.size(); ++i)
        if (IsKept(Name, i))
            return true;
    return false;
}

std::string Shown(const QString& Text) { return BytesOfName(Text).toStdString(); }

}  // namespace pictora
