#include "application/failure_text.h"

#include "infrastructure/epg/xmltv_parse_exception.h"
#include "infrastructure/playlist/m3u_parse_exception.h"

namespace nimbral {

QString failureTextForm(const std::exception &failure) {
    // These two carry only their type name in what(); the user-facing words are elsewhere.
    if (const auto *parse = dynamic_cast<const M3uParseException *>(&failure))
        return parse->title() + QStringLiteral(": ") + parse->message();
    if (const auto *parse = dynamic_cast<const XmltvParseException *>(&failure))
        return parse->title() + QStringLiteral(": ") + parse->message();
    return QString::fromUtf8(failure.what());
}

} // namespace nimbral
