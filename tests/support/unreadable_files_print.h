#pragma once

#include "domain/models/unreadable_files.h"

#include <ostream>

namespace nimbral {

// GoogleTest finds this through argument-dependent lookup, so a failing expectation names the cause and remedy.
inline void PrintTo(const UnreadableFiles &failure, std::ostream *out) {
    *out << "{\"" << failure.reason.toStdString() << "\", remedy " << static_cast<int>(failure.remedy) << ", \""
         << failure.path.toStdString() << "\"" << (failure.keyFileNew ? ", new key file" : "") << '}';
}

} // namespace nimbral
