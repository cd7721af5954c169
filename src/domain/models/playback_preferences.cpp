/*
 * Reads the user's settings from JSON, writes them back and makes changed copies. fromJsonText
 * parses the text and checks its top-level value, then fromJson overlays the members it can read
 * on a Fields full of defaults. Both fromJson and copyWith end in the Fields constructor, so the
 * font size limit holds whichever way a record is made. toJson sends the PIN through ParentalPin,
 * so plain digits held in memory leave as a verifier. The language matching uses no stored
 * settings and works on its arguments alone.
 */
#include "domain/models/playback_preferences.h"

#include "core/regex/regex.h"
#include "core/text/number_text.h"
#include "core/text/text.h"
#include "domain/models/language_preference_option.h"
#include "domain/models/parental_pin.h"

#include <QStringList>

namespace nimbral {

namespace {

// A size of 60 becomes 48 and one of 10 becomes 14.
double clampFontSize(double size) {
    return num::clamp(size, PlaybackPreferences::kMinSubtitleFontSize, PlaybackPreferences::kMaxSubtitleFontSize);
}

// An unset value writes no key at all rather than a null.
void writeOptionalDouble(json::Json &object, const char *key, const std::optional<double> &value) {
    if (value) object[key] = *value;
}

} // namespace

// The default constructor skips this clamp, which is fine only while the default size, now 24,
// lies within the limits.
PlaybackPreferences::PlaybackPreferences(Fields fields) : m_fields(std::move(fields)) {
    m_fields.subtitleFontSize = clampFontSize(m_fields.subtitleFontSize);
}

PlaybackPreferences PlaybackPreferences::fromJson(const json::Json &object) {
    Fields f;
    // Here and below, a field is assigned only when the reader yields a value; otherwise the
    // default from Fields stands.
    if (const auto v = json::readText(object, "preferredAudioLanguage"))
        f.preferredAudioLanguage = text::toLower(text::trim(*v));
    if (const auto v = json::readText(object, "preferredSubtitleLanguage")) {
        f.preferredSubtitleLanguage = text::toLower(text::trim(*v));
    }
    if (const auto v = json::readBool(object, "subtitlesEnabled")) f.subtitlesEnabled = *v;
    if (const auto v = json::readDouble(object, "subtitleFontSize")) f.subtitleFontSize = *v;
    if (const auto v = json::readBool(object, "autoPlayNextEpisode")) f.autoPlayNextEpisode = *v;
    if (const auto v = json::readBool(object, "hardwareAccelerationEnabled")) f.hardwareAccelerationEnabled = *v;
    if (const auto v = json::readBool(object, "experimentalImdbCastPhotosEnabled")) {
        f.experimentalImdbCastPhotosEnabled = *v;
    }
    if (const auto v = json::readBool(object, "parentalControlEnabled")) f.parentalControlEnabled = *v;
    // The PIN is kept as read, even as plain digits; hashing waits until toJson.
    if (const auto v = json::readText(object, "parentalPin")) f.parentalPin = text::trim(*v);
    if (const auto v = json::readBool(object, "parentalBlockAdultCategories")) f.parentalBlockAdultCategories = *v;
    f.posterSize = catalogPosterSizeFromName(json::readText(object, "posterSize"));
    // The bounds have no default to protect, so the reader's optional is taken directly and an
    // absent member leaves the bound unset.
    f.savedPipLeft = json::readDouble(object, "savedPipLeft");
    f.savedPipTop = json::readDouble(object, "savedPipTop");
    f.savedPipWidth = json::readDouble(object, "savedPipWidth");
    f.savedPipHeight = json::readDouble(object, "savedPipHeight");
    return PlaybackPreferences(std::move(f));
}

PlaybackPreferences::Decoded PlaybackPreferences::fromJsonText(const QByteArray &utf8) {
    const json::ParseResult parsed = json::parse(utf8);
    switch (parsed.outcome) {
    // Blank text is no error: it gives the defaults without a warning, unlike the two failures
    // below.
    case json::ParseOutcome::Blank: return {PlaybackPreferences(), std::nullopt};
    case json::ParseOutcome::Broken:
        return {PlaybackPreferences(),
                QStringLiteral("Failed to load playback preferences: the file is not valid JSON")};
    case json::ParseOutcome::Ok: break;
    }
    // Valid JSON such as [1, 2] or 42 parses well and is turned away only here.
    if (!parsed.value.is_object()) {
        return {PlaybackPreferences(),
                QStringLiteral("Failed to load playback preferences: the file does not hold a JSON object")};
    }
    return {fromJson(parsed.value), std::nullopt};
}

// The keys must stay spelled as in fromJson; one renamed on a single side would put that setting
// back to its default at the next load.
json::Json PlaybackPreferences::toJson() const {
    json::Json object = json::Json::object();
    object["version"] = 1;
    object["preferredAudioLanguage"] = json::fromText(m_fields.preferredAudioLanguage);
    object["preferredSubtitleLanguage"] = json::fromText(m_fields.preferredSubtitleLanguage);
    object["subtitlesEnabled"] = m_fields.subtitlesEnabled;
    object["subtitleFontSize"] = m_fields.subtitleFontSize;
    object["autoPlayNextEpisode"] = m_fields.autoPlayNextEpisode;
    object["hardwareAccelerationEnabled"] = m_fields.hardwareAccelerationEnabled;
    object["experimentalImdbCastPhotosEnabled"] = m_fields.experimentalImdbCastPhotosEnabled;
    object["parentalControlEnabled"] = m_fields.parentalControlEnabled;
    // Plain digits cost a full key derivation on each call, and a failed one throws out of toJson.
    // The field in memory keeps its digits. A text that is neither verifier nor PIN is written as
    // "".
    object["parentalPin"] = json::fromText(ParentalPin::persistedForm(m_fields.parentalPin));
    object["parentalBlockAdultCategories"] = m_fields.parentalBlockAdultCategories;
    object["posterSize"] = json::fromText(kCatalogPosterSizeTable.name(m_fields.posterSize));
    writeOptionalDouble(object, "savedPipLeft", m_fields.savedPipLeft);
    writeOptionalDouble(object, "savedPipTop", m_fields.savedPipTop);
    writeOptionalDouble(object, "savedPipWidth", m_fields.savedPipWidth);
    writeOptionalDouble(object, "savedPipHeight", m_fields.savedPipHeight);
    return object;
}

// An engaged optional replaces the value even when it holds an empty string, so passing "" as the
// PIN removes it, while an unset one keeps it.
PlaybackPreferences PlaybackPreferences::copyWith(const Changes &c) const {
    Fields f = m_fields;
    if (c.preferredAudioLanguage) f.preferredAudioLanguage = *c.preferredAudioLanguage;
    if (c.preferredSubtitleLanguage) f.preferredSubtitleLanguage = *c.preferredSubtitleLanguage;
    if (c.subtitlesEnabled) f.subtitlesEnabled = *c.subtitlesEnabled;
    if (c.subtitleFontSize) f.subtitleFontSize = *c.subtitleFontSize;
    if (c.autoPlayNextEpisode) f.autoPlayNextEpisode = *c.autoPlayNextEpisode;
    if (c.hardwareAccelerationEnabled) f.hardwareAccelerationEnabled = *c.hardwareAccelerationEnabled;
    if (c.experimentalImdbCastPhotosEnabled) f.experimentalImdbCastPhotosEnabled = *c.experimentalImdbCastPhotosEnabled;
    if (c.parentalControlEnabled) f.parentalControlEnabled = *c.parentalControlEnabled;
    if (c.parentalPin) f.parentalPin = *c.parentalPin;
    if (c.parentalBlockAdultCategories) f.parentalBlockAdultCategories = *c.parentalBlockAdultCategories;
    if (c.posterSize) f.posterSize = *c.posterSize;
    if (c.clearSavedPipBounds) {
        f.savedPipLeft.reset();
        f.savedPipTop.reset();
        f.savedPipWidth.reset();
        f.savedPipHeight.reset();
    } else {
        // An unset bound here means "keep", so only the clear flag can take a saved bound away.
        if (c.savedPipLeft) f.savedPipLeft = c.savedPipLeft;
        if (c.savedPipTop) f.savedPipTop = c.savedPipTop;
        if (c.savedPipWidth) f.savedPipWidth = c.savedPipWidth;
        if (c.savedPipHeight) f.savedPipHeight = c.savedPipHeight;
    }
    return PlaybackPreferences(std::move(f));
}

// Tells only whether a usable PIN is stored, whatever parentalControlEnabled says.
bool PlaybackPreferences::hasConfiguredParentalPin() const {
    return ParentalPin::isConfigured(m_fields.parentalPin);
}

bool PlaybackPreferences::matchesLanguagePreference(QStringView preferenceCode, QStringView trackLabel,
                                                    const std::optional<QString> &trackLanguage) {
    const QString pref = text::toLower(text::trim(preferenceCode));
    if (pref.isEmpty()) return false;

    // A code without an option of its own is matched by itself. When an option is found, its
    // aliases replace this list, so the code then counts only if it is among them.
    QStringList aliases{pref};
    for (const LanguagePreferenceOption &option : LanguagePreferenceOption::all()) {
        if (option.code() == pref) {
            aliases = option.aliases();
            break;
        }
    }

    const QString language = text::toLower(text::trim(trackLanguage.value_or(QString())));
    if (!language.isEmpty()) {
        // Without a separator the cut stays at the full length and base equals the whole tag;
        // "pt-br" is cut at 2 and gives "pt".
        qsizetype cut = language.size();
        for (qsizetype i = 0; i < language.size(); ++i) {
            if (language[i] == u'-' || language[i] == u'_') {
                cut = i;
                break;
            }
        }
        const QString base = language.left(cut);
        if (aliases.contains(language) || aliases.contains(base)) return true;
    }

    // Reached also when the track has a language that did not match, so a label can still win: for
    // a track tagged "und", "English [5.1]" is tried as "english", "5" and "1".
    const QString label = text::toLower(text::trim(trackLabel));
    if (label.isEmpty()) return false;
    // The whole label goes first, because an alias that contains a space or another separator
    // could never equal a single word from the split.
    if (aliases.contains(label)) return true;
    NIMBRAL_FIXED_REGEX(wordSeparators, "[\\s\\(\\)\\[\\]\\-_,./:;]+", Regex::Flag::None);
    for (const QString &word : wordSeparators.split(label)) {
        // A label that starts or ends with a separator yields empty pieces, which are passed over.
        if (!word.isEmpty() && aliases.contains(word)) return true;
    }
    return false;
}

} // namespace nimbral
