#pragma once

#include <QString>
#include <ostream>

// GoogleTest finds this through argument-dependent lookup, so a failing expectation on QString values
// prints the text instead of raw bytes.
inline void PrintTo(const QString &text, std::ostream *out) {
    *out << '"' << text.toStdString() << '"';
}
