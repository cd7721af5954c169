#pragma once

#include <QByteArray>
#include <QByteArrayView>

namespace nimbral {

// Parts a picture may repeat at will, each of which Qt's readers pay for again: a few bytes of a stranger's picture
// must not buy seconds of reading or gigabytes of memory. Any thread.

// The scans of the JPEG in `jpeg` that libjpeg reads, up to the end of the picture; libjpeg walks every coefficient
// of a scan's components once per scan, however few bytes the scan holds.
int jpegScanCount(QByteArrayView jpeg);

// The PNG in `png` without its text chunks, which no view shows: libpng inflates each compressed one up to 8 MB
// and keeps a thousand of them, and Qt copies every text it reads, so a few kilobytes of them held gigabytes. The
// same bytes, not a copy, when there are none.
QByteArray withoutPngTexts(const QByteArray &png);

} // namespace nimbral
