// Addresses as users type them and playlists and providers write them, through the lenient RFC 3986
// reading. Input: an address, then optionally a "%%" line and a reference to resolve against it.

#include "core/text/percent_codec.h"
#include "core/uri/uri.h"
#include "fuzz_support.h"

#include <cstdint>
#include <exception>
#include <optional>

using namespace nimbral;

namespace {

bool isAscii(const QString &value) {
    for (const QChar unit : value)
        if (unit.unicode() > 0x7F) return false;
    return true;
}

bool hasUnpairedSurrogate(QStringView value) {
    for (qsizetype i = 0; i < value.size(); ++i) {
        if (value[i].isHighSurrogate() && i + 1 < value.size() && value[i + 1].isLowSurrogate()) {
            ++i;
        } else if (value[i].isSurrogate()) {
            return true;
        }
    }
    return false;
}

bool isHexDigit(QChar unit) {
    return (unit >= u'0' && unit <= u'9') || (unit >= u'a' && unit <= u'f') || (unit >= u'A' && unit <= u'F');
}

// The host is kept as written, so a "%" in it need not start an escape.
bool hasStrayPercent(QStringView host) {
    for (qsizetype i = 0; i < host.size(); ++i) {
        if (host[i] != u'%') continue;
        if (i + 2 >= host.size() || !isHexDigit(host[i + 1]) || !isHexDigit(host[i + 2])) return true;
    }
    return false;
}

// What an address writes out reads back as the same address, and normalising twice changes nothing.
void checkRecomposition(const Uri &uri, QStringView source) {
    const QString written = uri.toString();
    NIMBRAL_FUZZ_CHECK(isAscii(written), written);
    NIMBRAL_FUZZ_CHECK(uri.toEncoded() == written.toLatin1(), written);
    const std::optional<Uri> reread = Uri::parse(written);
    NIMBRAL_FUZZ_CHECK(reread.has_value(), source.toString() + QStringLiteral(" -> ") + written);
    NIMBRAL_FUZZ_CHECK(reread->toString() == written, written + QStringLiteral(" -> ") + reread->toString());

    // Decoding an escape next to a stray "%" of the host can form a new escape ("%C%34" -> "%C4"), which
    // the next normalisation changes again; such hosts are left out of this check.
    if (hasStrayPercent(uri.host())) return;
    const Uri normalized = uri.normalized();
    NIMBRAL_FUZZ_CHECK(normalized.normalized() == normalized,
                       normalized.toString() + QStringLiteral(" -> ") + normalized.normalized().toString());
}

void readEverything(const Uri &uri) {
    (void)uri.encodedHost();
    (void)uri.hasNonDefaultPort();
    (void)uri.pathSegments();
    (void)uri.queryItems(true);
    (void)uri.queryItems(false);
    (void)uri.firstQueryValueIgnoringCase(u"password");
    (void)uri.toLocalPath();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, std::size_t size) {
    const QStringList parts = fuzz::sectionsOf(fuzz::textOf(data, size), 2);
    try {
        const std::optional<Uri> uri = Uri::parse(parts[0]);
        if (uri) {
            readEverything(*uri);
            checkRecomposition(*uri, parts[0]);
            if (const std::optional<Uri> resolved = uri->resolved(parts[1])) {
                readEverything(*resolved);
                checkRecomposition(*resolved, parts[1]);
            }
        }

        // The encoders' output decodes back to the text (a lone surrogate is written as U+FFFD instead).
        if (!hasUnpairedSurrogate(parts[0])) {
            const QString component = Uri::encodeComponent(parts[0]);
            NIMBRAL_FUZZ_CHECK(Uri::decodeStrict(component) == parts[0], component);
            const QString formValue = Uri::encodeQueryComponent(parts[0]);
            NIMBRAL_FUZZ_CHECK(text::percentDecodeLenient(formValue, true) == parts[0], formValue);
        }
        (void)Uri::decodeStrict(parts[0]);
        (void)text::percentDecodeLenient(parts[0], false);
    } catch (const std::exception &e) {
        NIMBRAL_FUZZ_CHECK(false, QStringLiteral("unexpected exception: ") + QString::fromUtf8(e.what()));
    }
    return 0;
}
