#pragma once

#include "domain/models/saved_source_record.h"
#include "l10n/app_localizations.h"

#include <QString>
#include <QVariantMap>
#include <optional>
#include <vector>

namespace nimbral {

// One row of the sources menu. A divider carries nothing else. Styles: "accent" (semi-bold accent label),
// "error" (label and icon in the error colour), "source" and "source_active" (a saved source's row, with
// its kind as `detail`), "" otherwise.
struct SourcesMenuEntry {
    QString value;
    QString label;
    int icon = 0; // a GlyphItem glyph
    bool enabled = true;
    QString style;
    bool divider = false;
    QString detail;

    bool operator==(const SourcesMenuEntry &) const = default;
    QVariantMap toVariant() const;
};

// The menu's rows for the saved sources and active record captured at the bar's last recompute, the
// active id and refresh condition read at opening.
std::vector<SourcesMenuEntry> sourcesMenuEntries(const AppLocalizations &l10n,
                                                 const std::vector<SavedSourceRecord> &records,
                                                 const std::optional<SavedSourceRecord> &activeRecord,
                                                 const std::optional<QString> &activeId, bool refreshAllowed);

} // namespace nimbral
