#pragma once

#include "domain/models/enum_table.h"

namespace nimbral {

// The main sections of the application; also the key of a document's per-section load errors.
enum class ContentSection { liveTv, movies, series, tvGuide };

inline constexpr EnumTable<LabeledEnumEntry<ContentSection>, 4> kContentSectionTable{
    u"ContentSection",
    {{
        {ContentSection::liveTv, u"liveTv", u"Live TV"},
        {ContentSection::movies, u"movies", u"Movies"},
        {ContentSection::series, u"series", u"Series"},
        {ContentSection::tvGuide, u"tvGuide", u"TV Guide"},
    }}};
static_assert(kContentSectionTable.isInDeclarationOrder());

constexpr const auto &enumTable(ContentSection) {
    return kContentSectionTable;
}
inline QString label(ContentSection value) {
    return toQString(kContentSectionTable.entry(value).label);
}

} // namespace nimbral
