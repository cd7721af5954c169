#pragma once

#include <QByteArray>
#include <QString>
#include <exception>

namespace nimbral {

// A guide load that a user can fix: a short title and an English message the controller shows as the
// guide error.
class XmltvLoadException : public std::exception {
public:
    XmltvLoadException(QString title, QString message);

    const QString &title() const { return m_title; }
    const QString &message() const { return m_message; }

    // "<title>: <message>".
    const char *what() const noexcept override { return m_what.constData(); }

private:
    QString m_title;
    QString m_message;
    QByteArray m_what;
};

} // namespace nimbral
