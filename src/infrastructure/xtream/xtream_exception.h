#pragma once

#include <QByteArray>
#include <QString>
#include <exception>
#include <optional>

namespace nimbral {

// A failed Xtream request or reply, with the fixed English title and message a user sees. Titles and
// messages never hold the user name or the password; `technicalDetails` is an already redacted line, set
// only for network-level failures.
class XtreamException : public std::exception {
public:
    XtreamException(QString title, QString message, std::optional<QString> technicalDetails = std::nullopt);

    const QString &title() const { return m_title; }
    const QString &message() const { return m_message; }
    const std::optional<QString> &technicalDetails() const { return m_technicalDetails; }

    // "<title>: <message>".
    QString toString() const { return m_title + QStringLiteral(": ") + m_message; }
    const char *what() const noexcept override { return m_what.constData(); }

private:
    QString m_title;
    QString m_message;
    std::optional<QString> m_technicalDetails;
    QByteArray m_what;
};

} // namespace nimbral
