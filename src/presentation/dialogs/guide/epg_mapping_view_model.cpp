/*
 * Edits the guide id mapped to one channel. Typing, searching and clicking a row all end in
 * recompute(), which reads the offered channels again, rebuilds the filtered rows and then signals
 * the form. Saving and resetting start a detached controller task, and _thenClose() closes the
 * dialog when that task finishes without throwing. m_selectedId marks the row, while m_customId is
 * the text that save() stores, so both change together.
 */
#include "presentation/dialogs/guide/epg_mapping_view_model.h"

#include "application/player_controller.h"
#include "core/async/run_detached.h"
#include "core/logging/safe_logger.h"
#include "core/text/bidi_isolate.h"
#include "core/text/text.h"
#include "l10n/app_localizations.h"
#include "presentation/theme/l10n_bridge.h"

namespace nimbral {
namespace {

const QString kEpgMappingLogTag = QStringLiteral("EpgMapping");

// A manual mapping wins over the playlist's id: a channel with tvg-id "bbc1" that is mapped to
// "bbc.one.uk" gives "bbc.one.uk". Without a mapping the channel's own tvgId() is returned, which
// may be none.
std::optional<QString> currentIdOf(const PlayerController &controller, const Channel &channel) {
    const ManualEpgMappings mappings = controller.manualEpgMappings();
    if (const QString *mapped = mappings.find(channel.id())) return *mapped;
    return channel.tvgId();
}

} // namespace

EpgMappingViewModel::EpgMappingViewModel(PlayerController &controller, ChannelPtr channel, std::function<void()> close,
                                         L10nBridge &l10n, QObject *parent)
    : QObject(parent), m_controller(controller), m_channel(std::move(channel)), m_close(std::move(close)),
      m_l10n(&l10n), m_rows(this) {
    m_selectedId = currentIdOf(controller, *m_channel);
    m_customId = m_selectedId.value_or(QString());
    _buildTexts();
    // The texts above were built with an offered count of 0; this call builds them again when the
    // controller offers channels.
    recompute();
    connect(&l10n, &L10nBridge::languageChanged, this, [this] {
        _buildTexts();
        emit textsChanged();
    });
}

EpgMappingViewModel::~EpgMappingViewModel() = default;

// The English search hint contains m_offeredCount, so the texts depend on the offered list as well
// as on the language.
void EpgMappingViewModel::_buildTexts() {
    // The pointer turns null once the bridge is destroyed; the last texts then stay in place.
    if (!m_l10n) return;
    const AppLocalizations &l10n = m_l10n->localizations();
    const bool english = l10n.localeName() == QStringLiteral("en");
    m_texts = {
        {QStringLiteral("title"),
         english ? QStringLiteral("Map EPG Channel") : l10n.epgMappingTitle(m_channel->name())},
        {QStringLiteral("subtitle"), english ? QStringLiteral("Assign an EPG schedule ID for \"") +
                                                   text::isolateBidi(m_channel->name()) + QStringLiteral("\"")
                                             : l10n.epgMappingSubtitle()},
        {QStringLiteral("idLabel"), english ? QStringLiteral("Target EPG Channel ID") : l10n.epgMappingCustomIdLabel()},
        {QStringLiteral("idHint"), QStringLiteral("Enter EPG channel ID (e.g. bbc.one.uk) or select below")},
        {QStringLiteral("searchHint"), english ? QStringLiteral("Search ") + QString::number(m_offeredCount) +
                                                     QStringLiteral(" available EPG channel ID(s)...")
                                               : l10n.epgMappingSearchHint()},
        {QStringLiteral("reset"), english ? QStringLiteral("Reset to Auto (tvg-id)") : l10n.epgMappingResetButton()},
        {QStringLiteral("save"), english ? QStringLiteral("Save Mapping") : l10n.epgMappingSaveButton()},
        {QStringLiteral("closeTooltip"), l10n.actionClose()},
        {QStringLiteral("cancel"), l10n.actionCancel()},
    };
}

QString EpgMappingViewModel::infoText() const {
    // A tvg-id of nothing but spaces counts as missing.
    const QString tvgId = text::trim(m_channel->tvgId().value_or(QString()));
    if (tvgId.isEmpty()) return QStringLiteral("Playlist tvg-id: None (manual mapping required for XMLTV)");
    return QStringLiteral("Playlist tvg-id: \"") + text::isolateBidi(tvgId) + QStringLiteral("\"");
}

QString EpgMappingViewModel::noMatchText() const {
    if (m_offeredCount == 0 || m_rows.rowCount() > 0) return {};
    return QStringLiteral("No EPG channels match \"") + text::isolateBidi(m_searchText) + QStringLiteral("\".");
}

void EpgMappingViewModel::recompute() {
    const std::vector<XmltvChannelDescriptor> offered = m_controller.availableXmltvChannels();
    // The search is trimmed and lowercased, so " BBC " looks for "bbc"; a blank search keeps every
    // offered channel.
    const QString filter = text::toLower(text::trimmedView(m_searchText));
    std::vector<GuideChannelRow> rows;
    for (const XmltvChannelDescriptor &descriptor : offered) {
        if (!filter.isEmpty() && !descriptor.searchKey().contains(filter)) continue;
        rows.push_back({descriptor.id(), descriptor.primaryDisplayName(), descriptor.id() == m_selectedId});
    }
    // This counts what is offered, not what matched: with 200 channels and 3 matches it is 200, so
    // a search alone does not rebuild the texts.
    const qsizetype offeredCount = static_cast<qsizetype>(offered.size());
    const bool countChanged = offeredCount != m_offeredCount;
    m_offeredCount = offeredCount;
    m_rows.setRows(std::move(rows));
    m_canReset = m_controller.manualEpgMappings().contains(m_channel->id());
    if (countChanged) {
        _buildTexts();
        emit textsChanged();
    }
    // Sent after the rows, the count and m_canReset are updated, because the properties it
    // announces are read from them.
    emit stateChanged();
}

void EpgMappingViewModel::setCustomId(const QString &text) {
    if (m_customId == text) return;
    m_customId = text;
    // The field keeps the text as typed while the mark uses the trimmed id, so " bbc.one.uk "
    // still marks the row "bbc.one.uk".
    m_selectedId = text::trim(text);
    emit customIdChanged();
    recompute();
}

void EpgMappingViewModel::setSearchText(const QString &text) {
    if (m_searchText == text) return;
    m_searchText = text;
    recompute();
}

// The search text is left alone, so the list keeps its filter while the mark moves.
void EpgMappingViewModel::chooseRow(const QString &channelId) {
    m_selectedId = channelId;
    m_customId = channelId;
    emit customIdChanged();
    recompute();
}

void EpgMappingViewModel::save() {
    if (m_closed) return;
    const QString id = text::trim(m_customId);
    // A blank field removes the mapping instead of storing an empty id.
    if (id.isEmpty())
        _run(_thenClose(m_controller.clearManualEpgChannelMapping(m_channel)), QStringLiteral("Clearing a mapping"));
    else
        _run(_thenClose(m_controller.setManualEpgChannelMapping(m_channel, id)), QStringLiteral("Saving a mapping"));
}

void EpgMappingViewModel::reset() {
    if (m_closed) return;
    _run(_thenClose(m_controller.clearManualEpgChannelMapping(m_channel)), QStringLiteral("Resetting a mapping"));
}

QCoro::Task<> EpgMappingViewModel::_thenClose(QCoro::Task<> operation) {
    const std::weak_ptr<bool> alive = m_alive;
    EpgMappingViewModel *const self = this;
    co_await std::move(operation);
    // m_alive goes with the view model, so an expired pointer means self must not be touched. If
    // the operation throws, this line is skipped, the dialog stays open and _run() logs the
    // failure.
    if (!alive.expired()) self->close();
}

void EpgMappingViewModel::_run(QCoro::Task<> task, const QString &action) {
    // The handler captures the logger and not this, because the task can fail after the view model
    // is gone.
    SafeLogger *logger = &m_controller.logger();
    async::runDetached(std::move(task), [logger, action](QString failure) {
        logger->error(kEpgMappingLogTag, action + QStringLiteral(" failed: ") + failure);
    });
}

void EpgMappingViewModel::close() {
    if (m_closed) return;
    // Set before the callback, so a close() called from inside it returns at once.
    m_closed = true;
    if (m_close) m_close();
}

} // namespace nimbral
