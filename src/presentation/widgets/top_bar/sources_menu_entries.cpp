/*
 * Builds the sources menu as a flat list of rows in up to five groups with dividers between them.
 * Optional groups bring their own closing divider, so a missing one leaves no double line. With no
 * records and no active one the list has 6 rows; with two records and an active one it has 16.
 */
#include "presentation/widgets/top_bar/sources_menu_entries.h"

#include "l10n/nimbral_localized_domain_formatting.h"
#include "presentation/widgets/controls/glyph_item.h"
#include "presentation/widgets/top_bar/upper_band_texts.h"

namespace nimbral {

namespace {

using Glyph = GlyphItem::Glyph;

SourcesMenuEntry entry(const char *value, const QString &label, Glyph icon, QString style = {}, bool enabled = true) {
    // Filled by position, so this must follow the order of the struct's members, with divider and
    // detail last.
    return {QString::fromLatin1(value), label, static_cast<int>(icon), enabled, std::move(style), false, {}};
}

SourcesMenuEntry divider() {
    SourcesMenuEntry d;
    d.divider = true;
    return d;
}

} // namespace

QVariantMap SourcesMenuEntry::toVariant() const {
    // The keys are plain strings, so renaming a member does not rename what a reader of the map
    // looks up.
    return {{"value", value}, {"label", label},     {"icon", icon},    {"enabled", enabled},
            {"style", style}, {"divider", divider}, {"detail", detail}};
}

std::vector<SourcesMenuEntry> sourcesMenuEntries(const AppLocalizations &l10n,
                                                 const std::vector<SavedSourceRecord> &records,
                                                 const std::optional<SavedSourceRecord> &activeRecord,
                                                 const std::optional<QString> &activeId, bool refreshAllowed) {
    std::vector<SourcesMenuEntry> rows;
    rows.push_back(entry("cloud_reload", UpperBandTexts::cloudReloadSyncWebsite(l10n), Glyph::CloudSync, "accent"));
    rows.push_back(entry("account_device", UpperBandTexts::accountDeviceQrPairing(l10n), Glyph::QrCode));
    rows.push_back(divider());
    if (!records.empty()) {
        for (const SavedSourceRecord &record : records) {
            // Decided by activeId, not activeRecord, so without an id no row is marked even if the
            // active source's commands are listed below.
            const bool active = activeId && *activeId == record.sourceId();
            SourcesMenuEntry row =
                entry("", record.playlistName(), active ? Glyph::RadioChecked : Glyph::RadioUnchecked,
                      active ? "source_active" : "source");
            // The id travels in the value: "abc" becomes "select:abc", which cannot match a fixed
            // row such as "add_m3u".
            row.value = QStringLiteral("select:") + record.sourceId();
            row.detail = localizeSavedSourceKind(l10n, record.kind());
            rows.push_back(std::move(row));
        }
        rows.push_back(divider());
    }
    if (activeRecord) {
        rows.push_back(entry("rename_active", UpperBandTexts::renamePlaylist(l10n), Glyph::Edit));
        // The empty style is there to reach the last argument. When refreshing is not allowed the
        // row keeps its place but is disabled.
        rows.push_back(entry("refresh_active", UpperBandTexts::refreshLibrary(l10n), Glyph::Renew, {}, refreshAllowed));
        rows.push_back(entry("edit_active", UpperBandTexts::editConnectionDetails(l10n), Glyph::Settings));
        rows.push_back(entry("remove_active", UpperBandTexts::removeAccount(l10n), Glyph::Delete, "error"));
        rows.push_back(divider());
    }
    if (!records.empty()) {
        rows.push_back(
            entry("manage_sources", l10n.menuManageAccountsPlaylists() + QStringLiteral("..."), Glyph::Server));
        rows.push_back(divider());
    }
    rows.push_back(entry("add_xtream", l10n.menuAddXtreamCodes(), Glyph::Server));
    rows.push_back(entry("add_m3u", UpperBandTexts::addM3uPlaylist(l10n), Glyph::FolderOpen));
    rows.push_back(entry("direct_stream", UpperBandTexts::directStreamUrl(l10n), Glyph::Bolt));
    return rows;
}

} // namespace nimbral
