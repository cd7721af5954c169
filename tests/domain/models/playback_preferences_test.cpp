/*
 * Checks the playback preferences from file text to object and back. fromJsonText wraps fromJson
 * and adds a warning for text it cannot use, fromJson repairs or replaces bad values field by
 * field, and toJson writes keys in a fixed order. copyWith returns a changed copy and is tested
 * for its limits and for clearing the saved bounds. The parental PIN gets extra care: it must
 * survive damage to other fields, and plain digits must become a verifier when written. A last
 * table covers matching a language preference against track labels and codes.
 */
#include "domain/models/playback_preferences.h"

#include "domain/models/parental_pin.h"
#include "support/json_keys.h"
#include "support/qstring_print.h"

#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace nimbral {
namespace {

using json::Json;
using testing::keysOf;

// The one list of defaults for reading, shared by the tests for empty, null and unusable input. A
// changed default also has to be changed in the written text expected further down.
void expectDefaults(const PlaybackPreferences &p) {
    EXPECT_EQ(p.preferredAudioLanguage(), u""_qs);
    EXPECT_EQ(p.preferredSubtitleLanguage(), u""_qs);
    EXPECT_TRUE(p.subtitlesEnabled());
    EXPECT_EQ(p.subtitleFontSize(), 24.0);
    EXPECT_TRUE(p.autoPlayNextEpisode());
    EXPECT_TRUE(p.hardwareAccelerationEnabled());
    EXPECT_FALSE(p.experimentalImdbCastPhotosEnabled());
    EXPECT_FALSE(p.parentalControlEnabled());
    EXPECT_EQ(p.parentalPin(), u""_qs);
    EXPECT_TRUE(p.parentalBlockAdultCategories());
    EXPECT_EQ(p.posterSize(), CatalogPosterSize::medium);
    // These are optionals, so the test is for presence, not value: a saved 0.0 would count as set
    // and fail here.
    EXPECT_FALSE(p.savedPipLeft() || p.savedPipTop() || p.savedPipWidth() || p.savedPipHeight());
}

TEST(PlaybackPreferencesTest, AnEmptyObjectGivesTheDefaults) {
    expectDefaults(PlaybackPreferences::fromJson(Json::object()));
    // An explicit null counts as a missing key.
    expectDefaults(PlaybackPreferences::fromJson(Json::parse(R"({"subtitlesEnabled":null,"posterSize":null})")));
}

TEST(PlaybackPreferencesTest, ReaderNormalisesValues) {
    struct Case {
        const char *json;
        double fontSize;
        CatalogPosterSize posterSize;
    };
    // Font sizes are held between 14 and 48, so 60 becomes 48 and 10 becomes 14, while 30.5 keeps
    // its fraction. Each row also expects the default for the field it leaves out.
    const Case cases[] = {
        {R"({"subtitleFontSize":60})", 48.0, CatalogPosterSize::medium},
        {R"({"subtitleFontSize":10})", 14.0, CatalogPosterSize::medium},
        {R"({"subtitleFontSize":30.5})", 30.5, CatalogPosterSize::medium},
        {R"({"posterSize":"huge"})", 24.0, CatalogPosterSize::medium},
        {R"({"posterSize":"extraLarge"})", 24.0, CatalogPosterSize::extraLarge},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.json);
        const PlaybackPreferences p = PlaybackPreferences::fromJson(Json::parse(c.json));
        EXPECT_EQ(p.subtitleFontSize(), c.fontSize);
        EXPECT_EQ(p.posterSize(), c.posterSize);
    }

    // Language codes are trimmed and lowercased on reading, unlike in copyWith, which stores them
    // as given. The PIN is only trimmed.
    const PlaybackPreferences p = PlaybackPreferences::fromJson(Json::parse(
        R"({"preferredAudioLanguage":" EN ","preferredSubtitleLanguage":"\tPT-BR","parentalPin":" 1234 "})"));
    EXPECT_EQ(p.preferredAudioLanguage(), u"en"_qs);
    EXPECT_EQ(p.preferredSubtitleLanguage(), u"pt-br"_qs);
    EXPECT_EQ(p.parentalPin(), u"1234"_qs);
}

// One damaged value must not reset the others: above all, parental control must stay on with its PIN.
TEST(PlaybackPreferencesTest, AValueOfTheWrongTypeFallsBackForThatFieldAlone) {
    // Made at run time and pasted into the JSON below. Its letters, digits, "$", "-" and base64
    // signs need no escaping there.
    const std::string hashed = ParentalPin::hash(u"4321").toStdString();
    // Wrongly typed values are mixed with good ones, and the good ones differ from their defaults,
    // so a reader that gave up on the whole object would be noticed.
    const Json file = Json::parse(R"({
        "preferredAudioLanguage": 5,
        "preferredSubtitleLanguage": "de",
        "subtitlesEnabled": "no",
        "subtitleFontSize": "30",
        "autoPlayNextEpisode": false,
        "hardwareAccelerationEnabled": 1,
        "experimentalImdbCastPhotosEnabled": true,
        "parentalControlEnabled": true,
        "parentalPin": ")" + hashed +
                                  R"(",
        "parentalBlockAdultCategories": [],
        "posterSize": {"name": "large"},
        "savedPipLeft": "10",
        "savedPipTop": 20
    })");
    const PlaybackPreferences p = PlaybackPreferences::fromJson(file);
    EXPECT_EQ(p.preferredAudioLanguage(), u""_qs);
    EXPECT_EQ(p.preferredSubtitleLanguage(), u"de"_qs);
    EXPECT_TRUE(p.subtitlesEnabled());
    // The string "30" is not converted to a number, so the default stays.
    EXPECT_EQ(p.subtitleFontSize(), 24.0);
    EXPECT_FALSE(p.autoPlayNextEpisode());
    EXPECT_TRUE(p.hardwareAccelerationEnabled());
    EXPECT_TRUE(p.experimentalImdbCastPhotosEnabled());
    EXPECT_TRUE(p.parentalControlEnabled());
    EXPECT_TRUE(p.hasConfiguredParentalPin());
    EXPECT_TRUE(ParentalPin::verify(p.parentalPin(), u"4321"));
    EXPECT_TRUE(p.parentalBlockAdultCategories());
    EXPECT_EQ(p.posterSize(), CatalogPosterSize::medium);
    // The bounds are read one by one: a bad left is dropped while top keeps its 20.
    EXPECT_FALSE(p.savedPipLeft().has_value());
    EXPECT_EQ(p.savedPipTop(), 20.0);

    // A PIN of the wrong type is no PIN; the switch itself stays as read.
    const PlaybackPreferences numericPin =
        PlaybackPreferences::fromJson(Json::parse(R"({"parentalControlEnabled":true,"parentalPin":1234})"));
    EXPECT_TRUE(numericPin.parentalControlEnabled());
    EXPECT_FALSE(numericPin.hasConfiguredParentalPin());
}

TEST(PlaybackPreferencesTest, FileTextThatIsNotAnObjectGivesTheDefaults) {
    struct Case {
        const char *text;
        bool warns;
    };
    // Empty or blank text gives the defaults silently. Anything else that is not an object warns,
    // even "null" and "5", which are valid JSON.
    const Case cases[] = {
        {"", false}, {" \n\t ", false}, {"{\"subtitlesEnabled\": tru", true}, {"[]", true}, {"5", true}, {"null", true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.text);
        const PlaybackPreferences::Decoded decoded = PlaybackPreferences::fromJsonText(QByteArray(c.text));
        expectDefaults(decoded.preferences);
        EXPECT_EQ(decoded.warning.has_value(), c.warns);
        if (decoded.warning) {
            // Only the fixed start of the message is compared; the rest may vary.
            EXPECT_TRUE(decoded.warning->startsWith(u"Failed to load playback preferences: "));
        }
    }

    const PlaybackPreferences::Decoded good = PlaybackPreferences::fromJsonText(R"({"subtitlesEnabled":false})");
    EXPECT_FALSE(good.warning.has_value());
    EXPECT_FALSE(good.preferences.subtitlesEnabled());
}

TEST(PlaybackPreferencesTest, WritesKeysInOrderAndTheSavedBoundsOnlyWhenSet) {
    const Json defaults = PlaybackPreferences().toJson();
    // A vector is used because the order of the keys matters, not just their presence.
    const std::vector<std::string> baseKeys{"version",
                                            "preferredAudioLanguage",
                                            "preferredSubtitleLanguage",
                                            "subtitlesEnabled",
                                            "subtitleFontSize",
                                            "autoPlayNextEpisode",
                                            "hardwareAccelerationEnabled",
                                            "experimentalImdbCastPhotosEnabled",
                                            "parentalControlEnabled",
                                            "parentalPin",
                                            "parentalBlockAdultCategories",
                                            "posterSize"};
    EXPECT_EQ(keysOf(defaults), baseKeys);
    // Fixes the exact text, including the version number and the "24.0" with its decimal. An unset
    // PIN is written as an empty string, whereas unset bounds are left out altogether.
    EXPECT_EQ(json::dump(defaults).toStdString(),
              R"({"version":1,"preferredAudioLanguage":"","preferredSubtitleLanguage":"","subtitlesEnabled":true,)"
              R"("subtitleFontSize":24.0,"autoPlayNextEpisode":true,"hardwareAccelerationEnabled":true,)"
              R"("experimentalImdbCastPhotosEnabled":false,"parentalControlEnabled":false,"parentalPin":"",)"
              R"("parentalBlockAdultCategories":true,"posterSize":"medium"})");

    // Designated initialisers have to follow the order in which the fields are declared, here and
    // in the other calls.
    const PlaybackPreferences withBounds = PlaybackPreferences().copyWith(
        {.savedPipLeft = 10.0, .savedPipTop = 20.0, .savedPipWidth = 640.0, .savedPipHeight = 360.0});
    std::vector<std::string> allKeys = baseKeys;
    allKeys.insert(allKeys.end(), {"savedPipLeft", "savedPipTop", "savedPipWidth", "savedPipHeight"});
    EXPECT_EQ(keysOf(withBounds.toJson()), allKeys);
}

TEST(PlaybackPreferencesTest, RoundTripsThroughItsJson) {
    // Each field gets a value other than its default, so one that is lost in writing or reading
    // falls back and fails its check. The PIN is already hashed, because a plain one would change
    // when written.
    const PlaybackPreferences original(PlaybackPreferences::Fields{
        .preferredAudioLanguage = u"fr"_qs,
        .preferredSubtitleLanguage = u"ar"_qs,
        .subtitlesEnabled = false,
        .subtitleFontSize = 31.5,
        .autoPlayNextEpisode = false,
        .hardwareAccelerationEnabled = false,
        .experimentalImdbCastPhotosEnabled = true,
        .parentalControlEnabled = true,
        .parentalPin = ParentalPin::hash(u"2468"),
        .parentalBlockAdultCategories = false,
        .posterSize = CatalogPosterSize::large,
        .savedPipLeft = -12.0,
        .savedPipTop = 40.0,
        .savedPipWidth = 480.0,
        .savedPipHeight = 270.0,
    });
    const Json written = original.toJson();
    // Goes through text rather than passing the Json object on, so number formatting and parsing
    // are part of the trip.
    const PlaybackPreferences read = PlaybackPreferences::fromJson(Json::parse(json::dump(written).toStdString()));
    EXPECT_EQ(read.fields().preferredAudioLanguage, u"fr"_qs);
    EXPECT_EQ(read.fields().preferredSubtitleLanguage, u"ar"_qs);
    EXPECT_FALSE(read.subtitlesEnabled());
    EXPECT_EQ(read.subtitleFontSize(), 31.5);
    EXPECT_FALSE(read.autoPlayNextEpisode());
    EXPECT_FALSE(read.hardwareAccelerationEnabled());
    EXPECT_TRUE(read.experimentalImdbCastPhotosEnabled());
    EXPECT_TRUE(read.parentalControlEnabled());
    EXPECT_EQ(read.parentalPin(), original.parentalPin()); // a verifier is written unchanged
    EXPECT_FALSE(read.parentalBlockAdultCategories());
    EXPECT_EQ(read.posterSize(), CatalogPosterSize::large);
    // Negative positions are kept, not clamped to zero.
    EXPECT_EQ(read.savedPipLeft(), -12.0);
    EXPECT_EQ(read.savedPipTop(), 40.0);
    EXPECT_EQ(read.savedPipWidth(), 480.0);
    EXPECT_EQ(read.savedPipHeight(), 270.0);
    // Writing a second time must give the same result, which works only because a stored verifier
    // is not hashed again with a new salt.
    EXPECT_EQ(read.toJson(), written);
}

TEST(PlaybackPreferencesTest, APlainPinFromAnOlderFileIsNeverWrittenBack) {
    const PlaybackPreferences old =
        PlaybackPreferences::fromJson(Json::parse(R"({"parentalControlEnabled":true,"parentalPin":"1234"})"));
    EXPECT_EQ(old.parentalPin(), u"1234"_qs); // kept as read in memory
    EXPECT_TRUE(old.hasConfiguredParentalPin());
    EXPECT_TRUE(ParentalPin::verify(old.parentalPin(), u"1234"));

    // The PIN is hashed on writing, not on reading, so old still holds the plain digits while the
    // saved text carries a verifier.
    const QByteArray saved = json::dump(old.toJson());
    EXPECT_FALSE(saved.contains("1234")) << saved.toStdString();

    const PlaybackPreferences reread = PlaybackPreferences::fromJson(Json::parse(saved.toStdString()));
    EXPECT_TRUE(reread.hasConfiguredParentalPin());
    EXPECT_TRUE(ParentalPin::isHashed(reread.parentalPin()));
    // The verifier read back has to accept the PIN the older file held, or saving would lock the
    // user out.
    EXPECT_TRUE(ParentalPin::verify(reread.parentalPin(), u" 1234 "));
    EXPECT_FALSE(ParentalPin::verify(reread.parentalPin(), u"1235"));
}

TEST(PlaybackPreferencesTest, CopyWithClampsAndClearsTheBoundsTogether) {
    const PlaybackPreferences withBounds = PlaybackPreferences().copyWith(
        {.savedPipLeft = 1.0, .savedPipTop = 2.0, .savedPipWidth = 3.0, .savedPipHeight = 4.0});

    // Clearing wins over a bound given in the same call, so the 99 is dropped along with the other
    // three.
    const PlaybackPreferences cleared = withBounds.copyWith({.savedPipLeft = 99.0, .clearSavedPipBounds = true});
    EXPECT_FALSE(cleared.savedPipLeft() || cleared.savedPipTop() || cleared.savedPipWidth() ||
                 cleared.savedPipHeight());

    // copyWith applies the same limits of 14 and 48 as the reader, so neither path can store a
    // size outside them.
    EXPECT_EQ(withBounds.copyWith({.subtitleFontSize = 100.0}).subtitleFontSize(), 48.0);
    EXPECT_EQ(withBounds.copyWith({.subtitleFontSize = 2.0}).subtitleFontSize(), 14.0);
    // Codes given here are stored as given.
    EXPECT_EQ(withBounds.copyWith({.preferredAudioLanguage = u" EN"_qs}).preferredAudioLanguage(), u" EN"_qs);
    // Fields not named in the call are carried over from the source object.
    EXPECT_EQ(withBounds.copyWith({.posterSize = CatalogPosterSize::small}).savedPipHeight(), 4.0);
}

TEST(PlaybackPreferencesTest, MatchesLanguagePreference) {
    struct Case {
        const char16_t *preference;
        const char16_t *label;
        const char16_t *language; // nullptr: none
        bool expected;
    };
    // A match in the label or in the language code is enough, so "Portuguese" in the label counts
    // although the code is "und". A region after "-" or "_" is ignored, and words have to match
    // whole: "Francophone" does not count for "fr". Three-letter codes match only where they are
    // known as an alias, so "eng" works for "en" but "jpn" does not for "ja". A blank preference
    // matches nothing.
    const Case cases[] = {
        {u"en", u"", u"eng", true},
        {u"en", u"", u"en_US", true},
        {u"en", u"", u"EN-gb", true},
        {u" EN ", u"", u"english", true},
        {u"pt", u"Audio (Português)", nullptr, true},
        {u"pt", u"Audio (Portuguese)", u"und", true},
        {u"pt", u"PT-BR", nullptr, true}, // the whole label is an alias
        {u"de", u"Deutsch/Stereo", nullptr, true},
        {u"fr", u"Francophone", nullptr, false},
        {u"fr", u"Track 3", u"eng", false},
        {u"ar", u"عربي", nullptr, true},
        {u"ja", u"", u"ja-jp", true},
        {u"ja", u"Japanese ja", nullptr, true},
        {u"ja", u"", u"jpn", false},
        {u"", u"English", u"en", false},
        {u"  ", u"English", u"en", false},
        {u"en", u"   ", nullptr, false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(QString::fromUtf16(c.preference).toStdString() + " / " +
                     QString::fromUtf16(c.label).toStdString());
        // Keeps a track without a language apart from one whose language is an empty string;
        // converting nullptr directly would give an empty string.
        const std::optional<QString> language =
            c.language ? std::optional<QString>(QString::fromUtf16(c.language)) : std::nullopt;
        EXPECT_EQ(PlaybackPreferences::matchesLanguagePreference(QString::fromUtf16(c.preference),
                                                                 QString::fromUtf16(c.label), language),
                  c.expected);
    }
}

} // namespace
} // namespace nimbral
