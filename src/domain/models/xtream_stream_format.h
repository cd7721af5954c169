#pragma once

#include "domain/models/enum_table.h"

#include <QString>
#include <QStringView>
#include <string_view>

namespace nimbral {

// Container of an Xtream source's live stream addresses; stored by its extension.
enum class XtreamStreamFormat { mpegTs, hls };

struct XtreamStreamFormatEntry {
    XtreamStreamFormat value;
    std::u16string_view name;
    std::u16string_view extension;
    std::u16string_view label;
};

inline constexpr EnumTable<XtreamStreamFormatEntry, 2> kXtreamStreamFormats{
    u"XtreamStreamFormat",
    {{
        {XtreamStreamFormat::mpegTs, u"mpegTs", u"ts", u"MPEG-TS (.ts) — Low Latency Live TV"},
        {XtreamStreamFormat::hls, u"hls", u"m3u8", u"HLS (.m3u8) — Adaptive HTTP Stream"},
    }}};
static_assert(kXtreamStreamFormats.isInDeclarationOrder());

constexpr const auto &enumTable(XtreamStreamFormat) {
    return kXtreamStreamFormats;
}

// File extension of live stream addresses, and the stored form of the format.
QString xtreamStreamFormatExtension(XtreamStreamFormat format);
QString xtreamStreamFormatLabel(XtreamStreamFormat format);
// The stored form read back: "m3u8" in any letter case is hls; anything else, "hls" included, is mpegTs.
XtreamStreamFormat xtreamStreamFormatFromExtension(QStringView extension);

} // namespace nimbral
