// Photo properties in the words "pictora info" prints them with.
#pragma once

#include <QString>

namespace pictora::cli {

// What an Exif orientation asks of a viewer, in plain words: 6 gives
// "rotate 90° clockwise", 1 "upright", 2 "mirror left to right"; an empty
// string for anything outside 1..8 (no orientation).
QString OrientationMeaning(int Orientation);

// The orientation line's value: "6 (rotate 90° clockwise)", or "none".
QString OrientationText(int Orientation);

}  // namespace pictora::cli
