// What a JPEG load is asked to do beyond decoding the stored pixels, and
// what it found and did. Plain values, so that the control's public header
// needs nothing of the decoder; the decoders take them as arguments.
#pragma once

#include "platform/Deadline.h"

#include <QString>
#include <QStringList>

namespace pictora {

struct TJPEGLoadOptions {
    // Turn the pixels upright by the Exif orientation (all eight, mirrored
    // ones included). A missing or unreadable tag leaves them as stored.
    bool AutoOrient = false;
    // Convert gray, RGB and CMYK pixels from an embedded ICC profile to sRGB
    // with LittleCMS (platform/ColorProfile.h). No profile: taken as sRGB,
    // nothing changes (CMYK and YCCK files keep their own conversion); a
    // profile LittleCMS cannot use: pixels as stored, with a warning.
    bool ColorManagement = false;
    // The decode stops with EStopped once this passes, checked as the library
    // reads (each scan and every few rows).
    TDeadline Deadline = {};
};

struct TJPEGLoadReport {
    // Found whatever the options: the stored orientation and the profile of
    // the last decode.
    int StoredOrientation = 0;  // 1..8 from the Exif block; 0 when none was read
    bool Oriented = false;      // the pixels were turned (orientation 2..8 applied)
    QString ProfileName;        // the embedded profile's description; empty when none
    bool ConvertedToSRGB = false;  // the pixels were converted from the profile to sRGB
    QStringList Warnings;       // plain words, each once, in the order first met

    // Adds Text unless it is there already.
    void AddWarning(const QString& Text)
    {
        if (!Warnings.contains(Text))
            Warnings.append(Text);
    }
};

}  // namespace pictora
