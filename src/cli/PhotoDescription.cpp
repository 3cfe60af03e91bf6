/*
 * Turns an Exif orientation value (1..8) into words, and into the line pictora info prints.
 */
#include "cli/PhotoDescription.h"

namespace pictora::cli {

QString OrientationMeaning(int Orientation)
{
    // Index: the Exif value. Mirrored ones: the mirror first, then the turn.
    static const char* const Meanings[] = {
        nullptr,
        "upright",
        "mirror left to right",
        "rotate 180\u00B0",
        "mirror top to bottom",
        "mirror left to right, then rotate 90\u00B0 anticlockwise",
        "rotate 90\u00B0 clockwise",
        "mirror left to right, then rotate 90\u00B0 clockwise",
        "rotate 90\u00B0 anticlockwise",
    };
    // Index 0 is never read: 0, 9 or a negative value gives an empty string, which OrientationText
    // shows as "none".
    if (Orientation < 1 || Orientation > 8)
        return {};
    return QString::fromUtf8(Meanings[Orientation]);
}

QString OrientationText(int Orientation)
{
    const QString Meaning = OrientationMeaning(Orientation);
    return Meaning.isEmpty() ? QStringLiteral("none") : QStringLiteral("%1 (%2)").arg(Orientation).arg(Meaning);
}

}  // namespace pictora::cli
