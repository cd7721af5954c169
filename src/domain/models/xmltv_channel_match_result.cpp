/*
 * Hands out one shared constant that stands for "nothing matched".
 */
#include "domain/models/xmltv_channel_match_result.h"

namespace nimbral {

const XmltvChannelMatchResult &XmltvChannelMatchResult::noMatch() {
    static const XmltvChannelMatchResult none{};
    return none;
}

} // namespace nimbral
