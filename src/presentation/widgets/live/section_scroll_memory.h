#pragma once

#include "domain/models/content_section.h"

#include <QString>
#include <map>
#include <optional>

namespace nimbral {

// The category sidebar's scroll position per section. Pure state: the view reports what it received and
// its offset, and is told where to go.
class SectionScrollMemory {
public:
    struct Move {
        bool jumpToTop = false;                  // at once
        std::optional<double> targetAfterLayout; // once the next frame has laid the new list out
    };

    // New fields: the category list's identity, the selected id and the section, with the list's offset
    // when it is attached to a scroll view. A new list that comes with the selection reset to "__all__"
    // from another id forgets every offset and goes to the top; a new section saves the old section's
    // offset and heads for the new one's (0 when none is saved). A selection change alone moves nothing.
    Move receive(const void *categoriesIdentity, const QString &selectedId, ContentSection section,
                 std::optional<double> attachedOffset);

    // Where to jump after layout: the target clamped to 0..maxOffset, when the view is still shown and
    // it is more than half a pixel away; none otherwise.
    static std::optional<double> settle(double target, double currentOffset, double maxOffset, bool stillShown);

    std::optional<double> savedOffset(ContentSection section) const;

private:
    bool m_hasFields = false;
    const void *m_identity = nullptr;
    QString m_selectedId;
    ContentSection m_section = ContentSection::liveTv;
    std::map<ContentSection, double> m_offsets;
};

} // namespace nimbral
