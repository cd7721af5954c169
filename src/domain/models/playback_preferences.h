#pragma once

#include "core/json/json.h"
#include "domain/models/catalog_poster_size.h"

#include <QByteArray>
#include <QString>
#include <QStringView>
#include <optional>

namespace nimbral {

// The user's playback, parental and catalogue settings. Persisted as "playback_preferences.json" and
// mirrored under "nimbral.playback_preferences"; the persisted form never holds the parental PIN digits.
class PlaybackPreferences {
public:
    static constexpr double kMinSubtitleFontSize = 14.0;
    static constexpr double kMaxSubtitleFontSize = 48.0;

    // Defaults are the settings used when there is no file or it cannot be read.
    struct Fields {
        QString preferredAudioLanguage{};    // "" = stream default
        QString preferredSubtitleLanguage{}; // "" = stream default
        bool subtitlesEnabled = true;
        double subtitleFontSize = 24.0; // kept within 14..48
        bool autoPlayNextEpisode = true;
        bool hardwareAccelerationEnabled = true;
        bool experimentalImdbCastPhotosEnabled = false;
        bool parentalControlEnabled = false;
        // As read (verifier or older plain digits) or as just entered; see ParentalPin.
        QString parentalPin{};
        bool parentalBlockAdultCategories = true;
        CatalogPosterSize posterSize = CatalogPosterSize::medium;
        // Picture-in-picture window bounds in logical pixels, set and cleared together.
        std::optional<double> savedPipLeft{};
        std::optional<double> savedPipTop{};
        std::optional<double> savedPipWidth{};
        std::optional<double> savedPipHeight{};
    };

    // A field left empty keeps its value; `clearSavedPipBounds` drops all four bounds, given ones too.
    // Language codes are stored as given.
    struct Changes {
        std::optional<QString> preferredAudioLanguage{};
        std::optional<QString> preferredSubtitleLanguage{};
        std::optional<bool> subtitlesEnabled{};
        std::optional<double> subtitleFontSize{};
        std::optional<bool> autoPlayNextEpisode{};
        std::optional<bool> hardwareAccelerationEnabled{};
        std::optional<bool> experimentalImdbCastPhotosEnabled{};
        std::optional<bool> parentalControlEnabled{};
        std::optional<QString> parentalPin{};
        std::optional<bool> parentalBlockAdultCategories{};
        std::optional<CatalogPosterSize> posterSize{};
        std::optional<double> savedPipLeft{};
        std::optional<double> savedPipTop{};
        std::optional<double> savedPipWidth{};
        std::optional<double> savedPipHeight{};
        bool clearSavedPipBounds = false;
    };

    // The outcome of reading a whole preferences file.
    struct Decoded;

    PlaybackPreferences() = default;
    // The subtitle size is clamped to 14..48.
    explicit PlaybackPreferences(Fields fields);

    // Every member is optional: a missing or null member, or one of the wrong JSON type, gives that
    // field's default alone, so one damaged value never resets the others (parental control above all).
    // Languages are trimmed and lower-cased, the PIN trimmed, the subtitle size clamped.
    static PlaybackPreferences fromJson(const json::Json &object);
    // Blank text gives the defaults; text that is not a JSON object gives the defaults and a warning.
    static Decoded fromJsonText(const QByteArray &utf8);
    // "version" 1, then every field in order; the saved bounds only when set; the PIN as a verifier.
    json::Json toJson() const;

    PlaybackPreferences copyWith(const Changes &changes) const;

    const QString &preferredAudioLanguage() const { return m_fields.preferredAudioLanguage; }
    const QString &preferredSubtitleLanguage() const { return m_fields.preferredSubtitleLanguage; }
    bool subtitlesEnabled() const { return m_fields.subtitlesEnabled; }
    double subtitleFontSize() const { return m_fields.subtitleFontSize; }
    bool autoPlayNextEpisode() const { return m_fields.autoPlayNextEpisode; }
    bool hardwareAccelerationEnabled() const { return m_fields.hardwareAccelerationEnabled; }
    bool experimentalImdbCastPhotosEnabled() const { return m_fields.experimentalImdbCastPhotosEnabled; }
    bool parentalControlEnabled() const { return m_fields.parentalControlEnabled; }
    const QString &parentalPin() const { return m_fields.parentalPin; }
    bool parentalBlockAdultCategories() const { return m_fields.parentalBlockAdultCategories; }
    CatalogPosterSize posterSize() const { return m_fields.posterSize; }
    const std::optional<double> &savedPipLeft() const { return m_fields.savedPipLeft; }
    const std::optional<double> &savedPipTop() const { return m_fields.savedPipTop; }
    const std::optional<double> &savedPipWidth() const { return m_fields.savedPipWidth; }
    const std::optional<double> &savedPipHeight() const { return m_fields.savedPipHeight; }
    const Fields &fields() const { return m_fields; }

    // A verifier, or plain digits of the PIN format.
    bool hasConfiguredParentalPin() const;

    // Whether a track fits a preferred language code, by the track's language (or its part before "-"
    // or "_") or by a word of its label matching one of the language's aliases. Never for an empty code.
    static bool matchesLanguagePreference(QStringView preferenceCode, QStringView trackLabel,
                                          const std::optional<QString> &trackLanguage);

private:
    Fields m_fields;
};

struct PlaybackPreferences::Decoded {
    PlaybackPreferences preferences;
    // "Failed to load playback preferences: …" when the text was not a JSON object.
    std::optional<QString> warning;
};

} // namespace nimbral
