/*
 * Holds the fixed table of settings sections and looks entries up by using the enumeration value
 * as the index.
 */
#include "presentation/dialogs/settings/settings_sections.h"

#include "l10n/app_localizations.h"

namespace nimbral {

using Glyph = GlyphItem::Glyph;

// Built on the first call and shared afterwards. The label is a pointer to a member function, not
// a text, so the table stays valid when the language changes; callers invoke it on the current
// AppLocalizations.
const std::array<SettingsSectionInfo, 6> &settingsSections() {
    static const std::array<SettingsSectionInfo, 6> sections{{
        {SettingsSection::sourcesAccounts, QStringLiteral("sourcesAccounts"), QStringLiteral("settings_nav_sources"),
         QStringLiteral("settings_section_sources"), Glyph::Server, &AppLocalizations::settingsSectionSources},
        {SettingsSection::playback, QStringLiteral("playback"), QStringLiteral("settings_nav_playback"),
         QStringLiteral("settings_section_playback"), Glyph::PlayCircle, &AppLocalizations::settingsSectionPlayback},
        {SettingsSection::audioSubtitles, QStringLiteral("audioSubtitles"),
         QStringLiteral("settings_nav_audio_subtitles"), QStringLiteral("settings_section_audio_subtitles"),
         Glyph::Subtitles, &AppLocalizations::settingsSectionAudioSubtitles},
        {SettingsSection::appearance, QStringLiteral("appearance"), QStringLiteral("settings_nav_appearance"),
         QStringLiteral("settings_section_appearance"), Glyph::PhotoSize, &AppLocalizations::settingsSectionAppearance},
        {SettingsSection::about, QStringLiteral("about"), QStringLiteral("settings_nav_about"),
         QStringLiteral("settings_section_about"), Glyph::InfoMark, &AppLocalizations::settingsSectionAbout},
        {SettingsSection::advanced, QStringLiteral("advanced"), QStringLiteral("settings_nav_advanced"),
         QStringLiteral("settings_section_advanced"), Glyph::Tune, &AppLocalizations::settingsSectionAdvanced},
    }};
    return sections;
}

// The entry's own section field is not checked, so a row out of enumeration order would silently
// return another section. A value beyond the table makes at() throw std::out_of_range.
const SettingsSectionInfo &settingsSectionInfo(SettingsSection section) {
    return settingsSections().at(static_cast<std::size_t>(section));
}

// SettingsSection::playback gives "SettingsSection.playback", so renaming an entry's name changes
// this form too.
QString settingsSectionTextForm(SettingsSection section) {
    return QStringLiteral("SettingsSection.") + settingsSectionInfo(section).name;
}

} // namespace nimbral
