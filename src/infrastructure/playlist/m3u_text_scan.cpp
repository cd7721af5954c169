#include "infrastructure/playlist/m3u_text_scan.h"

#include "core/text/text.h"

namespace nimbral::m3u_scan {

QStringView trimmedView(QStringView value) {
    qsizetype start = 0;
    qsizetype end = value.size();
    while (start < end && text::isTrimSpace(value[start].unicode()))
        ++start;
    while (end > start && text::isTrimSpace(value[end - 1].unicode()))
        --end;
    return value.sliced(start, end - start);
}

} // namespace nimbral::m3u_scan
