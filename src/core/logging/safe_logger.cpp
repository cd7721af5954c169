#include "core/logging/safe_logger.h"

#include "core/text/control_escape.h"
#include "core/text/text.h"

#include <QFile>
#include <QFileInfo>
#include <deque>

namespace nimbral {

struct SafeLogger::FileMirror {
    QString path;
    std::deque<QString> lines; // text forms of the entries in memory, oldest first

    void remember(const QString &line) {
        lines.push_back(line);
        while (static_cast<qsizetype>(lines.size()) > maxEntries)
            lines.pop_front();
    }

    // Appends the line, or rewrites the file from memory when the line would carry it past the threshold.
    // File errors are dropped: losing a log line must never disturb the caller.
    void write(const QString &line) {
        const QString newLine = line + u'\n';
        const QFileInfo info(path);
        // The threshold counts the line in UTF-16 units, not in the UTF-8 bytes it will take.
        if (info.exists() && info.size() + newLine.size() > maxFileBytes) {
            QString whole;
            for (const QString &held : lines)
                whole += held + u'\n';
            QFile file(path);
            if (file.open(QIODevice::WriteOnly | QIODevice::Truncate)) file.write(text::toUtf8(whole));
            return;
        }
        QFile file(path);
        if (file.open(QIODevice::WriteOnly | QIODevice::Append)) file.write(text::toUtf8(newLine));
    }
};

SafeLogger::SafeLogger(std::optional<QString> logFilePath, bool debugEnabled, std::shared_ptr<const Clock> clock)
    : m_logFilePath(std::move(logFilePath)), m_debugEnabled(debugEnabled),
      m_clock(clock ? std::move(clock) : std::make_shared<SystemClock>()) {
    if (m_logFilePath && !m_logFilePath->isEmpty()) {
        m_fileMirror = std::make_shared<FileMirror>();
        m_fileMirror->path = *m_logFilePath;
    }
    m_fileThread.setMaxThreadCount(1);
}

SafeLogger::~SafeLogger() {
    waitForIdle();
}

void SafeLogger::debug(const QString &tag, const QString &message) {
    if (m_debugEnabled) _record(LogLevel::debug, tag, message);
}
void SafeLogger::info(const QString &tag, const QString &message) {
    _record(LogLevel::info, tag, message);
}
void SafeLogger::warning(const QString &tag, const QString &message) {
    _record(LogLevel::warning, tag, message);
}
void SafeLogger::error(const QString &tag, const QString &message) {
    _record(LogLevel::error, tag, message);
}

void SafeLogger::_record(LogLevel level, const QString &tag, const QString &message) {
    SafeLogEntry entry(m_clock->now().toLocal(), level, tag, sanitizeText(text::dropBalancedIsolates(message)));
    const QString line = m_fileMirror ? entry.toString() : QString();
    m_entries.append(std::move(entry));
    while (m_entries.size() > maxEntries)
        m_entries.removeFirst();
    if (m_fileMirror) {
        _chainWrite([line](FileMirror &mirror) {
            mirror.remember(line);
            mirror.write(line);
        });
    }
}

void SafeLogger::clear() {
    m_entries.clear();
    if (m_fileMirror) _chainWrite([](FileMirror &mirror) { mirror.lines.clear(); });
}

void SafeLogger::_chainWrite(std::function<void(FileMirror &)> step) {
    // One pool thread takes the steps in the order they were queued, so the mirror needs no lock.
    m_fileThread.start([mirror = m_fileMirror, step = std::move(step)] { step(*mirror); });
}

void SafeLogger::waitForIdle() {
    m_fileThread.waitForDone();
}

} // namespace nimbral
