#pragma once

#include "core/text/outside_data_bounds.h"
#include "presentation/widgets/artwork/artwork_decode_budget.h"

#include <optional>

namespace nimbral::testing {

// The memory every artwork decode takes a share of before it reads, all of it held as running decodes would hold
// it: a decode that starts waits for it on its thread until release().
class HeldDecodeMemory {
public:
    HeldDecodeMemory() : m_share(artworkDecodeBudget().takeAtOnce(kArtworkDecodeBudgetBytes)) {}
    void release() { m_share.reset(); }

private:
    std::optional<ArtworkDecodeBudget::Share> m_share;
};

} // namespace nimbral::testing
