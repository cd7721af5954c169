/*
 * Keeps an entry's tag and message both escaped and as recorded, and builds either line through
 * one helper, so the two differ only in those fields.
 */
#include "core/logging/safe_log_entry.h"

#include "core/text/control_escape.h"
#include "core/text/text.h"

namespace nimbral {

// Escaping happens once, here, so tag(), message() and toString() need no further work on each
// call.
SafeLogEntry::SafeLogEntry(Instant timestamp, LogLevel level, QStringView tag, QStringView message)
    : m_timestamp(timestamp), m_level(level), m_tag(text::escapeControls(tag)),
      m_message(text::escapeControls(message)), m_recordedTag(tag.toString()), m_recordedMessage(message.toString()) {}

namespace {

QString lineOf(const Instant &timestamp, LogLevel level, const QString &tag, const QString &message) {
    return u'[' + timestamp.toLocal().toIso() + QStringLiteral("] [") + text::toUpper(logLevelName(level)) +
           QStringLiteral("] [") + tag + QStringLiteral("] ") + message;
}

} // namespace

QString SafeLogEntry::toString() const {
    return lineOf(m_timestamp, m_level, m_tag, m_message);
}

QString SafeLogEntry::unescapedText() const {
    return lineOf(m_timestamp, m_level, m_recordedTag, m_recordedMessage);
}

} // namespace nimbral
