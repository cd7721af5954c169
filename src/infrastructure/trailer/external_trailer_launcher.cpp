/*
 * Normalizes and parses the address and checks its scheme before re-encoding it into a strict QUrl
 * for the launcher; an address that fails one of these checks gives false and the launcher is not
 * called.
 */
#include "infrastructure/trailer/external_trailer_launcher.h"

#include "core/uri/uri.h"
#include "domain/models/trailer_url_normalizer.h"

namespace nimbral {

QCoro::Task<bool> ExternalTrailerLauncher::openInDefaultBrowser(BrowserLauncher &launcher, QString address) {
    const std::optional<QString> normalized = TrailerUrlNormalizer::normalize(address);
    if (!normalized) co_return false;
    const std::optional<Uri> parsed = Uri::parse(*normalized);
    if (!parsed || (parsed->scheme() != QLatin1String("https") && parsed->scheme() != QLatin1String("http")))
        co_return false;
    const QUrl url = QUrl::fromEncoded(parsed->toEncoded(), QUrl::StrictMode);
    co_return co_await launcher.open(url);
}

} // namespace nimbral
