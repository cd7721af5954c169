#pragma once

#include "core/uri/uri.h"
#include "domain/models/xtream_stream_format.h"

#include <QString>
#include <QStringView>
#include <optional>

namespace nimbral {

// Sign-in data of an Xtream account. The password is a secret: it is registered for redaction before
// any request carries it and never logged as written.
struct XtreamCredentials {
    QString serverUrl; // normally the form UrlSanitizer::normalizeXtreamServerUrl gives
    QString username;
    QString password;
    XtreamStreamFormat preferredFormat = XtreamStreamFormat::mpegTs;

    // scheme://host[:written port]/path without a trailing "/", or "Xtream Server" when serverUrl has no
    // host; never user information or query.
    QString serverHostSummary() const;

    friend bool operator==(const XtreamCredentials &, const XtreamCredentials &) = default;
};

// An Xtream account found inside a playlist or stream address.
struct ExtractedXtreamFromUrl {
    QString serverUrl;
    QString username;
    QString password;
    XtreamStreamFormat format = XtreamStreamFormat::mpegTs;

    XtreamCredentials toCredentials() const { return {serverUrl, username, password, format}; }

    friend bool operator==(const ExtractedXtreamFromUrl &, const ExtractedXtreamFromUrl &) = default;
};

// The account behind a ".../get.php?username=…&password=…" playlist address; none for anything else.
// Registers the user name and password it finds for redaction (UI thread only).
std::optional<ExtractedXtreamFromUrl> tryExtractXtreamFromM3uUrl(QStringView text);
// The same recognition without registering anything, for text still being typed: every prefix of a
// password would otherwise be masked in the log from then on.
std::optional<ExtractedXtreamFromUrl> recognizeXtreamInM3uUrl(QStringView text);
// The account behind a ".../[live|movie|series/]user/password/1234.ext" stream address; none for anything
// else. Registers the user name and password it finds for redaction (UI thread only).
std::optional<ExtractedXtreamFromUrl> tryExtractXtreamFromStreamUrl(QStringView text);

} // namespace nimbral
