#pragma once

#include "core/logging/log_level.h"
#include "core/logging/safe_log_entry.h"
#include "core/time/clock.h"

#include <QList>
#include <QString>
#include <QStringView>
#include <QThreadPool>
#include <functional>
#include <memory>
#include <optional>

namespace nimbral {

// The process's one logger. Every message is redacted before it is stored, and only then are its line breaks
// and other controls escaped (SafeLogEntry), so redaction sees the text as it came; the newest entries stay in
// memory, and when a file path is given each entry is also written as one line to that file. The isolates the
// player puts around names in its sentences are dropped before redaction (text::dropBalancedIsolates): a log
// line escapes every direction control anyway, and redaction must see a value that a pair splits as one.
//
// Calls come from the UI thread. Logging never waits for the disk: file work runs as a chain of steps on
// one background thread, in recording order, and its errors are swallowed. When the file would grow past
// maxFileBytes (its bytes plus the new line's UTF-16 units), it is rewritten with the entries that were in
// memory when that line was recorded, and later lines are appended after them, so every line reaches the
// file exactly once.
class SafeLogger {
public:
    static constexpr qsizetype maxEntries = 200;
    static constexpr qint64 maxFileBytes = 131072;
    // The file that start-up in diagnostic mode passes, in the working directory.
    static QString diagnosticLogFileName() { return QStringLiteral("nimbral_runtime.log"); }

    // Touches no file. A missing or empty path writes no file; `clock` defaults to the system clock.
    SafeLogger(std::optional<QString> logFilePath, bool debugEnabled, std::shared_ptr<const Clock> clock = nullptr);
    // Waits for the queued file writes.
    ~SafeLogger();
    SafeLogger(const SafeLogger &) = delete;
    SafeLogger &operator=(const SafeLogger &) = delete;

    const std::optional<QString> &logFilePath() const { return m_logFilePath; }
    bool debugEnabled() const { return m_debugEnabled; }
    // Later debug calls are recorded exactly when this is on; entries already recorded stay.
    void setDebugEnabled(bool enabled) { m_debugEnabled = enabled; }

    // Records nothing, and redacts nothing, while debug entries are disabled.
    void debug(const QString &tag, const QString &message);
    void info(const QString &tag, const QString &message);
    void warning(const QString &tag, const QString &message);
    void error(const QString &tag, const QString &message);

    // A copy of the entries in memory, oldest first; later logging does not change it.
    QList<SafeLogEntry> entries() const { return m_entries; }
    // Empties the memory; the file keeps its content.
    void clear();

    // Blocks until every queued file write has finished (tests, shutdown); loggers never need it.
    void waitForIdle();

    // Redaction of free text: addresses, Bearer and Basic credentials, secret JSON string members and
    // registered values (UrlSanitizer); the result is trimmed. UI thread only.
    static QString sanitizeText(QStringView text);
    // Free text made fit for a sink of one line outside the logger, such as stderr, as a message becomes an
    // entry: balanced isolates dropped, redacted, then escaped. UI thread only.
    static QString sanitizeLine(QStringView text);

private:
    struct FileMirror;

    void _record(LogLevel level, const QString &tag, const QString &message);
    void _chainWrite(std::function<void(FileMirror &)> step);

    std::optional<QString> m_logFilePath;
    bool m_debugEnabled;
    std::shared_ptr<const Clock> m_clock;
    QList<SafeLogEntry> m_entries;

    // The file steps' own copy of the entry lines, touched only by the steps, one after another.
    std::shared_ptr<FileMirror> m_fileMirror;
    QThreadPool m_fileThread;
};

} // namespace nimbral
