/*
 * Joins title and message into UTF-8 bytes once, at construction, so what() can return a lasting
 * pointer.
 */
#include "infrastructure/epg/xmltv_load_exception.h"

#include "core/text/text.h"

#include <utility>

namespace nimbral {

XmltvLoadException::XmltvLoadException(QString title, QString message)
    : m_title(std::move(title)), m_message(std::move(message)),
      m_what(text::toUtf8(m_title + QStringLiteral(": ") + m_message)) {}

} // namespace nimbral
