#pragma once

#include <QByteArray>
#include <QString>
#include <exception>
#include <optional>

namespace nimbral {

// A playlist import that a user can fix: a short title and an English message to show, and an optional
// one-line detail for the log and for support.
class PlaylistLoadException : public std::exception {
public:
    PlaylistLoadException(QString title, QString message, std::optional<QString> technicalDetails = std::nullopt);

    const QString &title() const { return m_title; }
    const QString &message() const { return m_message; }
    const std::optional<QString> &technicalDetails() const { return m_technicalDetails; }

    // "<title>: <message>".
    const char *what() const noexcept override { return m_what.constData(); }

private:
    QString m_title;
    QString m_message;
    std::optional<QString> m_technicalDetails;
    QByteArray m_what;
};

} // namespace nimbral
