#pragma once

#include "core/logging/log_level.h"
#include "core/time/instant.h"

#include <QString>

namespace nimbral {

// One recorded log entry. The message is already redacted; the tag is kept as given. Both are shown with
// their control and direction characters escaped (text::escapeControls), so an entry is always one line and
// text from outside cannot pass for an entry of its own or reorder the line around it.
class SafeLogEntry {
public:
    SafeLogEntry(Instant timestamp, LogLevel level, QStringView tag, QStringView message);

    const Instant &timestamp() const { return m_timestamp; } // local, with microseconds
    LogLevel level() const { return m_level; }
    const QString &tag() const { return m_tag; }
    const QString &message() const { return m_message; }

    // "[2026-10-28T14:05:09.123456] [WARNING] [XtreamClient] message"; the line written to the log file.
    QString toString() const;
    // The same line with the tag and message as they were recorded, before escaping: for a reader that
    // redacts the line again, which must see line breaks as breaks, and escapes it afterwards.
    QString unescapedText() const;

private:
    Instant m_timestamp;
    LogLevel m_level;
    QString m_tag;
    QString m_message;
    QString m_recordedTag;
    QString m_recordedMessage;
};

} // namespace nimbral
