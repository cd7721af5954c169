// Addresses and log texts through redaction, validation, server normalisation and the host summary.

#include "core/logging/safe_logger.h"
#include "core/security/url_sanitizer.h"
#include "core/text/percent_codec.h"
#include "fuzz_support.h"

#include <array>
#include <cstdint>
#include <exception>

using namespace nimbral;

namespace {

// Registered once: the registry only grows, so values per input would slow every later run. The
// dictionary holds them, so inputs carry them in every position. None holds "<" or ">" or lies inside the
// mask text, so no mask can complete one.
const std::array<QString, 7> kSecrets{QStringLiteral("Sesame-Open42"),        QStringLiteral("hunter2!"),
                                      QStringLiteral(u"p\u00e4ss w\u00f6rd"), QStringLiteral("tok+en/val"),
                                      QStringLiteral("pa$$ word9Q"),          QStringLiteral("Sp@ce Pass7Q"),
                                      QStringLiteral(u"caf\u00e9Pw42")};

// A secret must not be readable in a redacted text, as it stands or percent-decoded ("+" kept or read as a
// space), whichever characters the input escaped.
void checkNoSecretReadable(const QString &input, const QString &redacted) {
    const QString readings[] = {redacted, text::percentDecodeLenient(redacted),
                                text::percentDecodeLenient(redacted, true)};
    for (const QString &reading : readings) {
        for (const QString &secret : kSecrets)
            NIMBRAL_FUZZ_CHECK(!reading.contains(secret), input + QStringLiteral(" -> ") + redacted);
    }
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int *, char ***) {
    UrlSanitizer::registerSensitiveValues(QStringList(kSecrets.begin(), kSecrets.end()));
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, std::size_t size) {
    const QString text = fuzz::textOf(data, size);
    try {
        const QString redacted = UrlSanitizer::sanitize(text);
        if (text::isBlank(text)) NIMBRAL_FUZZ_CHECK(redacted.isEmpty(), redacted);
        checkNoSecretReadable(text, redacted);
        checkNoSecretReadable(text, SafeLogger::sanitizeText(text));

        const UrlValidationResult validated = UrlSanitizer::validateHttpUrl(text);
        NIMBRAL_FUZZ_CHECK(validated.isValid == validated.uri.has_value(), text);
        NIMBRAL_FUZZ_CHECK(validated.isValid != validated.errorMessage.has_value(), text);
        if (validated.isValid) {
            const QString scheme = validated.uri->scheme();
            NIMBRAL_FUZZ_CHECK(scheme == u"http" || scheme == u"https", text);
            NIMBRAL_FUZZ_CHECK(!validated.uri->host().isEmpty(), text);
        }

        const UrlValidationResult server = UrlSanitizer::normalizeXtreamServerUrl(text);
        NIMBRAL_FUZZ_CHECK(server.isValid == server.normalizedUrl.has_value(), text);
        if (server.isValid) {
            const QString &normalized = *server.normalizedUrl;
            NIMBRAL_FUZZ_CHECK(!normalized.endsWith(u'/'), normalized);
            // Requests are built from the canonical form, so it must pass validation itself.
            NIMBRAL_FUZZ_CHECK(UrlSanitizer::validateHttpUrl(normalized).isValid,
                               text + QStringLiteral(" -> ") + normalized);
            NIMBRAL_FUZZ_CHECK(!server.uri->hasUserInfo() && !server.uri->query() && !server.uri->fragment(),
                               normalized);
        }

        // The summary names the host only: the last "@" of an authority ends the user information.
        const QString summary = UrlSanitizer::displayHostSummary(text);
        NIMBRAL_FUZZ_CHECK(!summary.isEmpty() && !summary.contains(u'@'), summary);

        (void)UrlSanitizer::cutAtBar(text);
    } catch (const std::exception &e) {
        NIMBRAL_FUZZ_CHECK(false, QStringLiteral("unexpected exception: ") + QString::fromUtf8(e.what()));
    }
    return 0;
}
