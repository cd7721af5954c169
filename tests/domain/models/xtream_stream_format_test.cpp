/*
 * Checks the fixed texts tied to each XtreamStreamFormat value and the way back from a stored
 * extension. The first test pins index, name, extension and label, and the second shows which
 * stored texts lead to hls and which fall back to mpegTs.
 */
#include "domain/models/xtream_stream_format.h"

#include <gtest/gtest.h>

namespace nimbral {

TEST(XtreamStreamFormat, NamesExtensionsAndLabels) {
    struct Case {
        XtreamStreamFormat value;
        int index;
        const char *name;
        const char *textForm;
        const char *extension;
        const char *label;
    };
    // The name and the extension are different texts, "hls" against "m3u8", so the two lookups
    // below cannot stand in for each other.
    const Case cases[] = {
        {XtreamStreamFormat::mpegTs, 0, "mpegTs", "XtreamStreamFormat.mpegTs", "ts",
         "MPEG-TS (.ts) — Low Latency Live TV"},
        {XtreamStreamFormat::hls, 1, "hls", "XtreamStreamFormat.hls", "m3u8", "HLS (.m3u8) — Adaptive HTTP Stream"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(enumIndex(c.value), c.index);
        EXPECT_EQ(enumName(c.value).toStdString(), c.name);
        EXPECT_EQ(enumTextForm(c.value).toStdString(), c.textForm);
        EXPECT_EQ(xtreamStreamFormatExtension(c.value).toStdString(), c.extension);
        EXPECT_EQ(xtreamStreamFormatLabel(c.value).toStdString(), c.label);
        // The stored form is the extension, and it reads back as the same value.
        EXPECT_EQ(xtreamStreamFormatFromExtension(xtreamStreamFormatExtension(c.value)), c.value);
        EXPECT_EQ(enumFromName<XtreamStreamFormat>(enumName(c.value)), c.value);
    }
}

TEST(XtreamStreamFormat, ReadsTheStoredExtensionWithMpegTsAsFallback) {
    struct Case {
        const char16_t *stored;
        XtreamStreamFormat expected;
    };
    // The comparison ignores case but does not trim, so "M3U8" is hls and " m3u8" is not. "hls" is
    // a name, not an extension, and therefore falls back as well.
    const Case cases[] = {
        {u"m3u8", XtreamStreamFormat::hls},  {u"M3U8", XtreamStreamFormat::hls}, {u"hls", XtreamStreamFormat::mpegTs},
        {u"ts", XtreamStreamFormat::mpegTs}, {u"", XtreamStreamFormat::mpegTs},  {u" m3u8", XtreamStreamFormat::mpegTs},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(QString::fromUtf16(c.stored).toStdString());
        EXPECT_EQ(xtreamStreamFormatFromExtension(QStringView(c.stored)), c.expected);
    }
    // Lookup by name is strict about case: "HLS" does not match "hls", so the fallback given as
    // second argument is returned.
    EXPECT_EQ(enumFromName(u"HLS", XtreamStreamFormat::mpegTs), XtreamStreamFormat::mpegTs);
}

} // namespace nimbral
