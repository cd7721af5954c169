/*
 * Lists the track languages on offer and maps a stored preference to one of them, first by exact
 * value and then by language match.
 */
#include "presentation/dialogs/settings/preferred_language_labels.h"

#include "domain/models/playback_preferences.h"

namespace nimbral {

const std::array<PreferredLanguageLabel, 13> &preferredLanguageLabels() {
    static const std::array<PreferredLanguageLabel, 13> labels{{
        {u"", u"Auto (Stream Default)"},
        {u"en", u"English"},
        {u"es", u"Spanish"},
        {u"fr", u"French"},
        {u"de", u"German"},
        {u"it", u"Italian"},
        {u"pt", u"Portuguese"},
        {u"ar", u"Arabic (العربية)"},
        {u"tr", u"Turkish"},
        {u"ru", u"Russian"},
        {u"nl", u"Dutch"},
        {u"pl", u"Polish"},
        {u"hi", u"Hindi"},
    }};
    return labels;
}

QString normalizeLanguageValue(QStringView stored) {
    // " EN " becomes "en" and matches exactly. Blank text becomes "" and matches the first entry,
    // so it never reaches the language matching.
    const QString value = stored.trimmed().toString().toLower();
    for (const PreferredLanguageLabel &entry : preferredLanguageLabels())
        if (entry.value == value) return value;
    // The text serves as both the track's label and its language, so a code, a name or a phrase all match.
    for (const PreferredLanguageLabel &entry : preferredLanguageLabels()) {
        // The empty value stands for automatic, not a language. Being first, it would win over the
        // real languages if it ever matched.
        if (entry.value.isEmpty()) continue;
        if (PlaybackPreferences::matchesLanguagePreference(entry.value, value, value)) return entry.value.toString();
    }
    return {};
}

} // namespace nimbral
