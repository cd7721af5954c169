/*
 * Encodes the text behind what() once; m_what must stay declared after the members toString()
 * reads.
 */
#include "infrastructure/xtream/xtream_exception.h"

#include "core/text/text.h"

#include <utility>

namespace nimbral {

XtreamException::XtreamException(QString title, QString message, std::optional<QString> technicalDetails)
    : m_title(std::move(title)), m_message(std::move(message)), m_technicalDetails(std::move(technicalDetails)),
      m_what(text::toUtf8(toString())) {}

} // namespace nimbral
