/*
 * Keeps a load failure's texts together with a ready-made UTF-8 copy for what().
 */
#include "infrastructure/playlist/playlist_load_exception.h"

#include "core/text/text.h"

#include <utility>

namespace nimbral {

// m_what reads the members, because the parameters are already moved from.
PlaylistLoadException::PlaylistLoadException(QString title, QString message, std::optional<QString> technicalDetails)
    : m_title(std::move(title)), m_message(std::move(message)), m_technicalDetails(std::move(technicalDetails)),
      m_what(text::toUtf8(m_title + QStringLiteral(": ") + m_message)) {}

} // namespace nimbral
