#pragma once

#include <QString>
#include <optional>

namespace nimbral {

// What the sign-in dialog learns about one Xtream connect: success, or a title and message to show.
struct XtreamConnectResult {
    bool success = false;
    std::optional<QString> errorTitle;
    std::optional<QString> errorMessage;

    friend bool operator==(const XtreamConnectResult &, const XtreamConnectResult &) = default;
};

} // namespace nimbral
