#pragma once

#include <QChar>
#include <QString>

#include <initializer_list>

namespace nimbral::testing {

// Builds a string from raw UTF-16 code units, so a test can spell lone surrogates and other units that a
// literal would not keep.
inline QString units(std::initializer_list<char16_t> list) {
    QString out;
    for (char16_t unit : list)
        out.append(QChar(unit));
    return out;
}

} // namespace nimbral::testing
