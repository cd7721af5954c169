#pragma once

#include <QString>
#include <exception>

namespace nimbral {

// What a failure says, before any redaction: the title and message of the parsers' fixed failures, the
// exception's own text for everything else.
QString failureTextForm(const std::exception &failure);

} // namespace nimbral
