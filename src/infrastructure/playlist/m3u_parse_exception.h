#pragma once

#include <QString>
#include <exception>

namespace nimbral {

// Why a text could not become a playlist. Only these four values are ever thrown; the playlist loader
// copies title and message into its own failure.
class M3uParseException : public std::exception {
public:
    enum class Kind { emptyPlaylist, htmlPage, jsonData, noPlayableStreams };

    explicit M3uParseException(Kind kind) : m_kind(kind) {}

    Kind kind() const { return m_kind; }
    QString title() const;
    QString message() const;

    // A fixed type name: the message is meant for the user, not for log lines.
    const char *what() const noexcept override { return "M3uParseException"; }

private:
    Kind m_kind;
};

} // namespace nimbral
