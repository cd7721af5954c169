#include "core/logging/safe_log_entry.h"

#include "core/text/control_escape.h"
#include "core/text/text.h"

namespace nimbral {

SafeLogEntry::SafeLogEntry(Instant timestamp, LogLevel level, QStringView tag, QStringView message)
    : m_timestamp(timestamp), m_level(level), m_tag(text::escapeControls(tag)),
      m_message(text::escapeControls(message)) {}

QString SafeLogEntry::toString() const {
    return u'[' + m_timestamp.toLocal().toIso() + QStringLiteral("] [") + text::toUpper(logLevelName(m_level)) +
           QStringLiteral("] [") + m_tag + QStringLiteral("] ") + m_message;
}

} // namespace nimbral
