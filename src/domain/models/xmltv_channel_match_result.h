#pragma once

#include "domain/models/epg_match_method.h"

#include <QString>
#include <optional>

namespace nimbral {

// Which guide channel a playlist channel was matched to, and how.
struct XmltvChannelMatchResult {
    std::optional<QString> epgChannelId{}; // none when nothing matched
    EpgMatchMethod method = EpgMatchMethod::none;

    // The shared no-match answer: no channel id, method none.
    static const XmltvChannelMatchResult &noMatch();
};

} // namespace nimbral
