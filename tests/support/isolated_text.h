#pragma once

#include <QChar>
#include <QString>

namespace nimbral::testing {

// A piece written outside the player as the player shows it inside its own sentences: between a first-strong
// isolate (U+2068) and its pop (U+2069).
inline QString isolated(const QString &piece) {
    return QChar(0x2068) + piece + QChar(0x2069);
}

} // namespace nimbral::testing
