/*
 * Carries one failure's texts and whether a retry is worth offering. There are no setters, so a
 * different error means a new object.
 */
#pragma once

#include <QString>
#include <optional>

namespace nimbral {

// A playback failure as the user sees it; `technicalDetails` is already redacted.
class PlaybackError {
public:
    // Stores the texts exactly as given, so technicalDetails must be redacted before it gets here.
    PlaybackError(QString title, QString message, std::optional<QString> technicalDetails, bool isRetryable)
        : m_title(std::move(title)), m_message(std::move(message)), m_technicalDetails(std::move(technicalDetails)),
          m_isRetryable(isRetryable) {}

    const QString &title() const { return m_title; }
    const QString &message() const { return m_message; }
    const std::optional<QString> &technicalDetails() const { return m_technicalDetails; }
    bool isRetryable() const { return m_isRetryable; }

private:
    QString m_title;
    QString m_message;
    std::optional<QString> m_technicalDetails;
    bool m_isRetryable;
};

} // namespace nimbral
