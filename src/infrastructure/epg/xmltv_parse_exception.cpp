/*
 * Turns the kind held by the exception into a heading and a sentence for the user. Both switches
 * name every kind and have no default, so the empty string after them is reached only by a value
 * outside the enumeration.
 */
#include "infrastructure/epg/xmltv_parse_exception.h"

namespace nimbral {

QString XmltvParseException::title() const {
    switch (m_kind) {
    case Kind::emptyFeed: return QStringLiteral("Empty XMLTV Feed");
    case Kind::htmlPage: return QStringLiteral("HTML Returned Instead of XMLTV");
    case Kind::unrecognizedFormat: return QStringLiteral("Unrecognized XMLTV Format");
    }
    return {};
}

QString XmltvParseException::message() const {
    switch (m_kind) {
    case Kind::emptyFeed: return QStringLiteral("The XMLTV feed is empty.");
    case Kind::htmlPage: return QStringLiteral("The server returned an HTML webpage instead of an XMLTV guide feed.");
    case Kind::unrecognizedFormat:
        return QStringLiteral("The response does not contain valid XMLTV <tv>, <channel>, or <programme> elements.");
    }
    return {};
}

} // namespace nimbral
