// One playlist entry read on its own: the #EXTINF line with its attributes, the address line with its "|"
// headers, the #EXTM3U header line and the classification. Input: EXTINF line, address line, pending
// #EXTGRP group and base address, separated by "%%" lines; an empty part stands for none.

#include "core/uri/uri.h"
#include "fuzz_support.h"
#include "infrastructure/playlist/m3u_parser.h"

#include <array>
#include <cstdint>
#include <optional>

using namespace nimbral;

namespace {

std::optional<QStringView> presentOrNone(const QString &part) {
    if (part.isEmpty()) return std::nullopt;
    return QStringView(part);
}

bool isTrimmedNonEmpty(const QString &value) {
    return !value.isEmpty() && text::trim(value) == value;
}

void checkOptionalValue(const std::optional<QString> &value, const char *field) {
    if (value)
        NIMBRAL_FUZZ_CHECK(isTrimmedNonEmpty(*value), QString::fromLatin1(field) + QStringLiteral(": ") + *value);
}

bool hasWebScheme(const Uri &uri, bool streamSchemes) {
    static constexpr std::array<QStringView, 6> kStreamSchemes{u"http", u"https", u"rtmp", u"rtsp", u"udp", u"rtp"};
    const QString scheme = uri.scheme();
    const std::size_t allowed = streamSchemes ? kStreamSchemes.size() : 2;
    for (std::size_t i = 0; i < allowed; ++i)
        if (scheme == kStreamSchemes[i]) return true;
    return false;
}

void checkWebAddress(const QString &address, bool streamSchemes) {
    const std::optional<Uri> parsed = Uri::parse(address);
    NIMBRAL_FUZZ_CHECK(parsed && parsed->isAbsolute() && !parsed->host().isEmpty(), address);
    NIMBRAL_FUZZ_CHECK(hasWebScheme(*parsed, streamSchemes), address);
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int *, char ***) {
    fuzz::useFixedTimeZone();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, std::size_t size) {
    const QStringList parts = fuzz::sectionsOf(fuzz::textOf(data, size), 4);
    // The parse loop hands every rule a trimmed line.
    const QString extInfLine = text::trim(parts[0]);
    const QString addressLine = text::trim(parts[1]);
    const QString group = text::trim(parts[2]);
    const std::optional<QStringView> pendingGroup = presentOrNone(group);
    const std::optional<QStringView> baseUrl = presentOrNone(parts[3]);

    // The header reader sees the EXTINF line too: both are attribute lines.
    if (const std::optional<QString> guide = M3uParser::_extractXmltvUrlFromHeaderLine(extInfLine)) {
        NIMBRAL_FUZZ_CHECK(isTrimmedNonEmpty(*guide), *guide);
        checkWebAddress(*guide, false);
    }

    HttpHeaders pending;
    pending.insertOrAssign(QStringLiteral("User-Agent"), QStringLiteral("FuzzAgent/1.0"));
    const std::optional<M3uParser::ParsedStreamUrl> stream =
        M3uParser::_extractUrlAndPipeHeaders(addressLine, pending, baseUrl);
    QString address = addressLine;
    if (stream) {
        checkWebAddress(stream->url, true);
        // The suffix may replace the #EXTVLCOPT header, never drop it; names and values are never empty.
        NIMBRAL_FUZZ_CHECK(stream->headers.contains(QStringLiteral("User-Agent")), stream->url);
        for (const auto &[name, value] : stream->headers)
            NIMBRAL_FUZZ_CHECK(!name.isEmpty() && !value.isEmpty(), name + u'=' + value);
        address = stream->url;
    }

    const M3uParser::ExtInfMetadata metadata =
        M3uParser::_parseExtInfMetadata(presentOrNone(extInfLine), pendingGroup, 7, address);
    NIMBRAL_FUZZ_CHECK(!metadata.name.isEmpty(), extInfLine);
    checkOptionalValue(metadata.group, "group");
    checkOptionalValue(metadata.tvgId, "tvg-id");
    checkOptionalValue(metadata.tvgName, "tvg-name");
    checkOptionalValue(metadata.type, "type");
    checkOptionalValue(metadata.language, "language");
    checkOptionalValue(metadata.country, "country");
    if (metadata.logoUrl) {
        checkWebAddress(*metadata.logoUrl, false);
        NIMBRAL_FUZZ_CHECK(M3uParser::_normalizeLogoUrl(*metadata.logoUrl) == metadata.logoUrl, *metadata.logoUrl);
    }

    const M3uParser::Classification verdict = M3uParser::_classifyEntry(metadata, address);
    NIMBRAL_FUZZ_CHECK(!verdict.group.isEmpty(), metadata.name);
    // A series title may be empty: a name of white space only (an address ending in "/%20") trims to nothing.
    if (verdict.kind == M3uParser::EntryKind::series) {
        NIMBRAL_FUZZ_CHECK(verdict.seriesTitle && verdict.episodeTitle, metadata.name);
    } else {
        NIMBRAL_FUZZ_CHECK(!verdict.seriesTitle && !verdict.seasonNumber && !verdict.episodeNumber, metadata.name);
    }
    for (const std::optional<int64_t> &number : {verdict.seasonNumber, verdict.episodeNumber})
        NIMBRAL_FUZZ_CHECK(!number || *number >= 0, metadata.name);
    if (verdict.containerExtension) {
        const QString &extension = *verdict.containerExtension;
        NIMBRAL_FUZZ_CHECK(!extension.isEmpty() && extension.size() <= 5, extension);
        for (const QChar unit : extension)
            NIMBRAL_FUZZ_CHECK((unit >= u'a' && unit <= u'z') || (unit >= u'0' && unit <= u'9'), extension);
    }
    return 0;
}
