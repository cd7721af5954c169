/*
 * Remembers one offset per section and decides, each time the view reports its fields, whether the
 * list should jump to the top, head for a saved offset or stay. The target from receive() is meant
 * for settle(), once layout has given the real maximum offset.
 */
#include "presentation/widgets/live/section_scroll_memory.h"

#include <algorithm>
#include <cmath>

namespace nimbral {

SectionScrollMemory::Move SectionScrollMemory::receive(const void *categoriesIdentity, const QString &selectedId,
                                                       ContentSection section, std::optional<double> attachedOffset) {
    Move move;
    // The first call has nothing to compare with, so it just records the fields and asks for no
    // move.
    if (m_hasFields) {
        if (categoriesIdentity != m_identity && selectedId == u"__all__" && m_selectedId != u"__all__") {
            m_offsets.clear();
            if (attachedOffset) {
                move.jumpToTop = true;
                // If the section changes in the same call, the old one is then saved at 0 and not
                // at an offset from the forgotten list.
                attachedOffset = 0.0;
            }
        }
        if (section != m_section) {
            if (attachedOffset) m_offsets[m_section] = *attachedOffset;
            const auto saved = m_offsets.find(section);
            move.targetAfterLayout = saved == m_offsets.end() ? 0.0 : saved->second;
        }
    }
    m_hasFields = true;
    m_identity = categoriesIdentity;
    m_selectedId = selectedId;
    m_section = section;
    return move;
}

std::optional<double> SectionScrollMemory::settle(double target, double currentOffset, double maxOffset,
                                                  bool stillShown) {
    if (!stillShown) return std::nullopt;
    // The inner max keeps the bounds in order, as std::clamp requires, when maxOffset is negative.
    const double clamped = std::clamp(target, 0.0, std::max(0.0, maxOffset));
    if (std::abs(clamped - currentOffset) <= 0.5) return std::nullopt;
    return clamped;
}

std::optional<double> SectionScrollMemory::savedOffset(ContentSection section) const {
    const auto saved = m_offsets.find(section);
    if (saved == m_offsets.end()) return std::nullopt;
    return saved->second;
}

} // namespace nimbral
