#pragma once

#include "core/uri/uri.h"

#include <QString>
#include <QStringList>
#include <QStringView>
#include <optional>

namespace nimbral {

// Outcome of checking or normalising an address; `errorMessage` is the text the dialogs show.
struct UrlValidationResult {
    bool isValid = false;
    std::optional<Uri> uri;               // present when valid
    std::optional<QString> normalizedUrl; // only from normalizeXtreamServerUrl
    std::optional<QString> errorMessage;  // only when not valid

    static UrlValidationResult valid(Uri uri, std::optional<QString> normalizedUrl = std::nullopt);
    static UrlValidationResult invalid(QString message);

    // normalizedUrl, else the text of uri, else "".
    QString effectiveUrlString() const;
};

// Redaction of credentials in addresses and texts, and the checks every typed or supplied address passes.
// Nothing here throws on bad input.
//
// The registry of sensitive values is process-wide, only grows, and belongs to the UI thread: registering
// and every redaction that reads it (sanitize) must run there; worker code never sanitizes. Validation,
// normalisation and the summaries keep no state.
class UrlSanitizer {
public:
    // One address, rebuilt without user information, Xtream path credentials, sensitive query values,
    // fragment or "|" header suffix; text that is not an address gets raw-text redaction instead.
    // Registered values are masked in both cases. Blank input gives "".
    static QString sanitize(QStringView text);

    // Trims each value and keeps those of at least 2 units; from now on they are masked wherever a stretch
    // of text decodes to one, whatever mix of raw characters, escapes (either hex case) and "+" for a space
    // it uses. UI thread only.
    static void registerSensitiveValues(const QStringList &values);
    // The text with every registered value masked as sanitize masks it, and nothing else rewritten: for text
    // that was redacted in full before it was escaped, where the address and key patterns would read escapes
    // as part of an address. UI thread only.
    static QString redactRegisteredValues(QString text);

    // A usable http or https address (the part before any "|").
    static UrlValidationResult validateHttpUrl(QStringView text);
    // The canonical Xtream server address: scheme, host, a written port (":80" kept), path prefix without
    // API file name or trailing "/".
    static UrlValidationResult normalizeXtreamServerUrl(QStringView text);
    // "SCHEME • host (badge)", "Local / Custom Source" or "No source"; never shows credentials.
    static QString displayHostSummary(QStringView text);

    // The port as written in the text, default ports included; none when the address names none.
    static std::optional<int> extractExplicitPort(QStringView text, const Uri &uri);
    // The text before the first "|", trimmed; the whole text when it has none.
    static QString cutAtBar(QStringView text);

private:
    static QString _redactRuntimeLiterals(QString text);
    static QString _sanitizePath(const QString &path);
    static QString _sanitizeQuery(const QList<QPair<QString, QString>> &parameters);
    static QString _redactRawTextCredentials(QStringView text);
};

} // namespace nimbral
