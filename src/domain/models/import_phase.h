/*
 * Names the stages of an import and pairs each with a text key and a display label in a
 * compile-time table.
 */
#pragma once

#include "domain/models/enum_table.h"

namespace nimbral {

// Progress of an import, in order, reported by the loaders through their phase callback.
enum class ImportPhase { idle, connecting, fetchingContent, processing, saving, ready, failed };

inline constexpr EnumTable<LabeledEnumEntry<ImportPhase>, 7> kImportPhaseTable{
    u"ImportPhase",
    {{
        {ImportPhase::idle, u"idle", u"Idle"},
        {ImportPhase::connecting, u"connecting", u"Connecting"},
        {ImportPhase::fetchingContent, u"fetchingContent", u"Fetching Content"},
        {ImportPhase::processing, u"processing", u"Processing"},
        {ImportPhase::saving, u"saving", u"Saving"},
        {ImportPhase::ready, u"ready", u"Ready"},
        {ImportPhase::failed, u"failed", u"Failed"},
    }}};
// Checked at compile time, so a failing table stops the build. Change the enum, the rows and the
// count of 7 together.
static_assert(kImportPhaseTable.isInDeclarationOrder());

// The argument's value is unused; its type alone selects this overload.
constexpr const auto &enumTable(ImportPhase) {
    return kImportPhaseTable;
}
inline QString label(ImportPhase value) {
    return toQString(kImportPhaseTable.entry(value).label);
}

} // namespace nimbral
