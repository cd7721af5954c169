#pragma once

#include <QString>

namespace nimbral {

inline constexpr char16_t kPipTelemetryFileName[] = u"telemetry.json";

// The frame's number padded on the left with "0" to three digits.
QString pipFrameNumberText(int number);
// "frame_" + the padded number + ".png".
QString pipFrameFileName(int number);

// Readies the folder of the picture-in-picture frames for a new run: creates it with its missing parents
// and removes from it only the files an earlier run wrote there ("telemetry.json" and "frame_NNN.png").
// Links, folders and every other file stay, so a mistaken setting cannot erase a folder of the user's.
// Throws FileSystemException when the folder cannot be created or an old frame cannot be removed.
void preparePipFramesDirectory(const QString &directory);

} // namespace nimbral
