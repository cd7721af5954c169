/*
 * Looks up a stream format's extension and label in the shared table, and reads an extension back
 * with mpegTs as the fallback, so reading does not fail.
 */
#include "domain/models/xtream_stream_format.h"

#include "core/text/text.h"

namespace nimbral {

QString xtreamStreamFormatExtension(XtreamStreamFormat format) {
    return toQString(kXtreamStreamFormats.entry(format).extension);
}

QString xtreamStreamFormatLabel(XtreamStreamFormat format) {
    return toQString(kXtreamStreamFormats.entry(format).label);
}

XtreamStreamFormat xtreamStreamFormatFromExtension(QStringView extension) {
    return text::equalsIgnoringCase(extension, u"m3u8") ? XtreamStreamFormat::hls : XtreamStreamFormat::mpegTs;
}

} // namespace nimbral
