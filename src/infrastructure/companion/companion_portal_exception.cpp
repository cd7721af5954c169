/*
 * Formats a portal failure's code and message through one helper, so what() and toString() carry
 * the same text.
 */
#include "infrastructure/companion/companion_portal_exception.h"

#include "core/text/text.h"

namespace nimbral {

namespace {

QString textForm(const QString &code, const QString &message) {
    return QLatin1Char('[') + code + QStringLiteral("] ") + message;
}

} // namespace

// The base is initialised before the members, so the text is built before both strings are moved
// from.
CompanionPortalException::CompanionPortalException(QString code, QString message)
    : std::runtime_error(text::toUtf8(textForm(code, message)).toStdString()), m_code(std::move(code)),
      m_message(std::move(message)) {}

QString CompanionPortalException::toString() const {
    return textForm(m_code, m_message);
}

} // namespace nimbral
