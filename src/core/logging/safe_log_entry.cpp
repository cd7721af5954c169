#include "core/logging/safe_log_entry.h"

#include "core/text/text.h"

namespace nimbral {

QString SafeLogEntry::toString() const {
    return u'[' + m_timestamp.toLocal().toIso() + QStringLiteral("] [") + text::toUpper(logLevelName(m_level)) +
           QStringLiteral("] [") + m_tag + QStringLiteral("] ") + m_message;
}

} // namespace nimbral
