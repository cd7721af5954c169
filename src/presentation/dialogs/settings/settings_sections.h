#pragma once

#include "presentation/dialogs/dialog_inputs.h"
#include "presentation/widgets/controls/glyph_item.h"

#include <QString>
#include <array>

namespace nimbral {

class AppLocalizations;

// What the sidebar and the page area know of each section.
struct SettingsSectionInfo {
    SettingsSection section;
    QString name;
    QString navKey;
    QString pageKey;
    GlyphItem::Glyph glyph;
    QString (AppLocalizations::*label)() const;
};

// In sidebar order, which is also the order of the enumeration.
const std::array<SettingsSectionInfo, 6> &settingsSections();
const SettingsSectionInfo &settingsSectionInfo(SettingsSection section);
// "SettingsSection." and the name.
QString settingsSectionTextForm(SettingsSection section);

} // namespace nimbral
