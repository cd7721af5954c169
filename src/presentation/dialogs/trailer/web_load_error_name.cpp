#include "presentation/dialogs/trailer/web_load_error_name.h"

#include <QRegularExpression>

namespace nimbral {

namespace {

// Qt WebEngine's ErrorDomain value for an answer whose HTTP status is a failure (4xx, 5xx).
constexpr int kHttpStatusCodeDomain = 7;

} // namespace

QString webLoadErrorName(int errorDomain, int errorCode, const QString &engineText) {
    if (errorDomain == kHttpStatusCodeDomain) return QStringLiteral("HTTP ") + QString::number(errorCode);
    // Chromium names its network errors "net::ERR_CONNECTION_REFUSED" and the like.
    static const QRegularExpression networkErrorName(QStringLiteral("\\Anet::(ERR_[A-Z0-9_]{1,64})\\z"));
    const QRegularExpressionMatch match = networkErrorName.match(engineText);
    if (match.hasMatch()) return match.captured(1);
    return QStringLiteral("error ") + QString::number(errorCode);
}

} // namespace nimbral
