/*
 * Builds the source switcher's menu as a flat list of entries and serves it to QML by role. The
 * builder is a pure function of the dashboard inputs and the language; the model only stores its
 * result. An entry's value is both the answer the menu gives when it is chosen and, when empty,
 * the mark of a divider.
 */
#include "presentation/widgets/home/source_switcher_model.h"

#include "l10n/nimbral_localized_domain_formatting.h"
#include "presentation/widgets/controls/glyph_item.h"
#include "presentation/widgets/home/home_dashboard_texts.h"

namespace nimbral {

namespace {

int glyphOf(GlyphItem::Glyph glyph) {
    return static_cast<int>(glyph);
}

} // namespace

std::vector<SourceSwitcherEntry> sourceSwitcherEntries(const HomeDashboardInputs &inputs,
                                                       const AppLocalizations &l10n) {
    std::vector<SourceSwitcherEntry> entries;
    using Glyph = GlyphItem::Glyph;
    // The fields are filled by position: value, label, kind label, then isSource, isActive,
    // isAccent and the glyph. Reordering the struct would silently swap the three flags.
    entries.push_back({QStringLiteral("cloud_reload"),
                       HomeDashboardTexts::cloudReloadMenuEntry(l10n),
                       {},
                       false,
                       false,
                       true,
                       glyphOf(Glyph::CloudSync)});
    entries.push_back({QStringLiteral("account_device"),
                       HomeDashboardTexts::accountDeviceMenuEntry(l10n),
                       {},
                       false,
                       false,
                       false,
                       glyphOf(Glyph::Devices)});
    // A default entry has an empty value, which makes it a divider.
    entries.push_back({});
    for (const SavedSourceRecord &record : inputs.savedSources) {
        const bool active = inputs.activeSourceId == record.sourceId();
        // The prefix keeps saved ids apart from the fixed commands: an id of "manage" becomes
        // "select:manage". It also keeps the value from ever being empty.
        entries.push_back({QStringLiteral("select:") + record.sourceId(), record.playlistName(),
                           localizeSavedSourceKind(l10n, record.kind()), true, active, false,
                           glyphOf(active ? Glyph::RadioChecked : Glyph::RadioUnchecked)});
    }
    // Without saved sources this divider would directly follow the one above. The menu then has 7
    // lines; with two sources it has 10.
    if (!inputs.savedSources.empty()) entries.push_back({});
    entries.push_back({QStringLiteral("add_xtream"),
                       l10n.homeAddXtreamAccountItem(),
                       {},
                       false,
                       false,
                       false,
                       glyphOf(Glyph::AddCircle)});
    entries.push_back(
        {QStringLiteral("add_m3u"), l10n.sourcesMenuAddM3u(), {}, false, false, false, glyphOf(Glyph::AddCircle)});
    entries.push_back({});
    entries.push_back(
        {QStringLiteral("manage"), l10n.sourcesMenuManage(), {}, false, false, false, glyphOf(Glyph::Folder)});
    return entries;
}

int SourceSwitcherModel::rowCount(const QModelIndex &parent) const {
    // The list is flat, so a valid parent has no children.
    return parent.isValid() ? 0 : static_cast<int>(m_entries.size());
}

QVariant SourceSwitcherModel::data(const QModelIndex &index, int role) const {
    if (!index.isValid() || index.row() >= rowCount()) return {};
    const SourceSwitcherEntry &entry = m_entries[static_cast<std::size_t>(index.row())];
    switch (role) {
    case ValueRole: return entry.value;
    case LabelRole: return entry.label;
    case KindLabelRole: return entry.kindLabel;
    // Derived from the value rather than stored, so the two cannot disagree.
    case IsDividerRole: return entry.isDivider();
    case IsSourceRole: return entry.isSource;
    case IsActiveRole: return entry.isActive;
    case IsAccentRole: return entry.isAccent;
    case GlyphRole: return entry.glyph;
    default: return {};
    }
}

QHash<int, QByteArray> SourceSwitcherModel::roleNames() const {
    return {{ValueRole, "value"},         {LabelRole, "label"},       {KindLabelRole, "kindLabel"},
            {IsDividerRole, "isDivider"}, {IsSourceRole, "isSource"}, {IsActiveRole, "isActive"},
            {IsAccentRole, "isAccent"},   {GlyphRole, "glyph"}};
}

void SourceSwitcherModel::setEntries(std::vector<SourceSwitcherEntry> entries) {
    // An equal list skips the reset, which would make views rebuild their delegates.
    if (entries == m_entries) return;
    beginResetModel();
    m_entries = std::move(entries);
    endResetModel();
}

} // namespace nimbral
