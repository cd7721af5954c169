#pragma once

#include "core/text/intake_cuts.h"
#include "core/time/instant.h"
#include "domain/models/epg_program.h"
#include "domain/models/xmltv_channel_descriptor.h"

#include <cstdint>

namespace nimbral {

// What one XMLTV guide holds for the player. Built once by XmltvParser; the maps and lists are shared
// and never changed.
struct XmltvParsedFeed {
    XmltvChannelMapPtr channels{};                   // every channel met, in order of first appearance
    EpgProgramsByChannelIdPtr programsByChannelId{}; // channels with kept programmes, each list by start
    Instant fetchedAtUtc{};
    int64_t programCount = 0; // kept programmes over all channels
    text::IntakeCuts cuts{};  // texts cut and addresses dropped while reading, for the log
};

} // namespace nimbral
