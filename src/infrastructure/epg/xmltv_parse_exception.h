#pragma once

#include <QString>
#include <exception>

namespace nimbral {

// Why a text could not be read as an XMLTV guide. Only these three values are ever thrown; the XMLTV
// loader copies title and message into its own failure for web feeds.
class XmltvParseException : public std::exception {
public:
    enum class Kind { emptyFeed, htmlPage, unrecognizedFormat };

    explicit XmltvParseException(Kind kind) : m_kind(kind) {}

    Kind kind() const { return m_kind; }
    QString title() const;
    QString message() const;

    // A fixed type name: the message is meant for the user, not for log lines.
    const char *what() const noexcept override { return "XmltvParseException"; }

private:
    Kind m_kind;
};

} // namespace nimbral
