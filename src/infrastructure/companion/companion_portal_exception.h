#pragma once

#include <QString>
#include <stdexcept>

namespace nimbral {

// Every failure of a portal operation. `code` is the portal's own error code, "HTTP_<status>",
// "INVALID_RESPONSE", "INSECURE_PORTAL_URL" or "NETWORK_UNREACHABLE"; `message` is shown to the user.
class CompanionPortalException : public std::runtime_error {
public:
    CompanionPortalException(QString code, QString message);

    const QString &code() const { return m_code; }
    const QString &message() const { return m_message; }
    // "[code] message"; what() holds the same text in UTF-8.
    QString toString() const;

private:
    QString m_code;
    QString m_message;
};

} // namespace nimbral
