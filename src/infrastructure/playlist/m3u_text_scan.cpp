/*
 * Forwards the uncommon case of the inline trimmedView to text::trimmedView.
 */
#include "infrastructure/playlist/m3u_text_scan.h"

namespace nimbral::m3u_scan {

QStringView trimmedViewSlow(QStringView value) {
    return text::trimmedView(value);
}

} // namespace nimbral::m3u_scan
