/*
 * Tests text against the HTTP token grammar one byte at a time: empty text is no token, and one
 * byte outside the set rejects it all.
 */
#pragma once

#include <QByteArrayView>

namespace nimbral::net {

// RFC 9110 token characters: header names, methods, codings.
inline bool isHttpTokenChar(char c) {
    if ((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9')) return true;
    return c != '\0' && QByteArrayView("!#$%&'*+-.^_`|~").contains(c);
}

inline bool isHttpToken(QByteArrayView text) {
    if (text.isEmpty()) return false;
    for (char c : text)
        if (!isHttpTokenChar(c)) return false;
    return true;
}

} // namespace nimbral::net
