#pragma once

#include <QString>
#include <optional>

namespace nimbral {

// The none that a record's getter hands out by reference when the record leaves a rarely set text out.
inline const std::optional<QString> &noText() {
    static const std::optional<QString> none;
    return none;
}

} // namespace nimbral
