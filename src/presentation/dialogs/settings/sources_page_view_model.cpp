/*
 * Backs the Sources page: recompute gathers the controller's and the window's state into one
 * snapshot, has computeSourcesPage turn it into cards and flags, and announces the result only
 * when it differs from the last. The card buttons pass a source id, which is looked up among the
 * saved sources before anything runs. Switching, refreshing and removing a source are coroutines
 * that own a copy of the record, mark its card busy through the window, and check after each wait
 * that page and window are still there. Adding, importing, opening a stream and editing close the
 * window first.
 */
#include "presentation/dialogs/settings/sources_page_view_model.h"

#include "application/player_controller.h"
#include "l10n/app_localizations.h"
#include "presentation/dialogs/settings/notice_service.h"
#include "presentation/dialogs/settings/settings_texts.h"
#include "presentation/dialogs/settings/settings_window_view_model.h"
#include "presentation/dialogs/settings/source_cards_model.h"

#include <QPointer>

namespace nimbral {

SourcesPageViewModel::SourcesPageViewModel(SettingsWindowViewModel &window)
    : QObject(&window), m_window(window), m_cards(new SourceCardsModel(this)) {
    // The window is still inside its own constructor at this point, so these calls may use only
    // what it has set up before creating this page.
    rebuildTexts();
    recompute();
}

// Covers the fixed labels only. The refresh label and guide subtitle belong to the state, so a
// language change needs recompute as well.
void SourcesPageViewModel::rebuildTexts() {
    const AppLocalizations &l10n = m_window.l10n();
    const auto text = [&l10n](SettingsText id) { return settingsText(l10n, id); };
    m_texts = {
        {QStringLiteral("title"), l10n.settingsSectionSources()},
        {QStringLiteral("subtitle"), text(SettingsText::sourcesSubtitle)},
        {QStringLiteral("addXtream"), text(SettingsText::addXtreamAccount)},
        {QStringLiteral("importM3u"), text(SettingsText::importM3uPlaylist)},
        {QStringLiteral("directStream"), text(SettingsText::openDirectStreamUrl)},
        {QStringLiteral("emptyTitle"), text(SettingsText::noSavedSources)},
        {QStringLiteral("emptyHint"), text(SettingsText::noSavedSourcesHint)},
        {QStringLiteral("guideTitle"), text(SettingsText::guideFeedTitle)},
        {QStringLiteral("configureGuide"), text(SettingsText::configureGuideFeed)},
        {QStringLiteral("note"), text(SettingsText::encryptedNote)},
        // Fixed English on the cards.
        {QStringLiteral("active"), QStringLiteral("Active")},
        {QStringLiteral("sessionOnly"), QStringLiteral("Session Only")},
        {QStringLiteral("use"), QStringLiteral("Use")},
        {QStringLiteral("renameTooltip"), QStringLiteral("Rename Playlist")},
        {QStringLiteral("refreshTooltip"), QStringLiteral("Refresh Source")},
        {QStringLiteral("editTooltip"), QStringLiteral("Edit Source Sign-In / URL")},
        {QStringLiteral("removeTooltip"), QStringLiteral("Remove Source")},
    };
    emit textsChanged();
}

void SourcesPageViewModel::recompute() {
    const PlayerController &controller = m_window.controller();
    SourcesPageInputs inputs;
    inputs.sources = controller.savedSources();
    inputs.activeSourceId = controller.activeSourceId();
    inputs.activeRecord = controller.activeSourceRecord();
    // Left empty without a playlist, so the active card then has no counts line instead of one
    // with zeros.
    if (controller.playlist())
        inputs.counts = SourcesPageInputs::Counts{controller.totalChannelCount(), controller.totalMovieCount(),
                                                  controller.totalSeriesCount()};
    inputs.hasActiveDescriptor = controller.activeSourceDescriptor().has_value();
    inputs.isPlaylistLoading = controller.isPlaylistLoading();
    inputs.isBackgroundRefreshing = controller.isBackgroundRefreshing();
    inputs.busySourceId = m_window.busySourceId();
    SourcesPageState state = computeSourcesPage(inputs, m_window.l10n());
    if (state == m_state) return;
    // The cards are copied out first because the next line moves the state away. By the time
    // stateChanged is sent, the rows and the showsEmpty flag agree.
    m_cards->setCards(state.cards);
    m_state = std::move(state);
    emit stateChanged();
}

QVariantMap SourcesPageViewModel::stateMap() const {
    return {
        {QStringLiteral("showsRefresh"), m_state.showsRefresh},
        {QStringLiteral("refreshing"), m_state.refreshing},
        {QStringLiteral("refreshLabel"), m_state.refreshLabel},
        {QStringLiteral("showsEmpty"), m_state.cards.empty()},
        {QStringLiteral("showsGuideCard"), m_state.showsGuideCard},
        {QStringLiteral("guideSubtitle"), m_state.guideSubtitle},
    };
}

void SourcesPageViewModel::addXtreamAccount() {
    // closeThen accepts an unset callback: the window then closes and nothing follows. The same
    // holds for the two methods below.
    m_window.closeThen(m_window.inputs().onAddXtreamAccount);
}

void SourcesPageViewModel::importPlaylist() {
    m_window.closeThen(m_window.inputs().onImportPlaylist);
}

void SourcesPageViewModel::openDirectStream() {
    m_window.closeThen(m_window.inputs().onOpenDirectStream);
}

void SourcesPageViewModel::refreshActiveSource() {
    // Tests the state last shown to the view, not the controller, so a call does nothing while the
    // button is hidden or already reads as refreshing.
    if (!m_state.showsRefresh || m_state.refreshing) return;
    // False means that a failure is only logged; the failure notice is about saving settings,
    // which this does not do.
    m_window.runAction(_refreshActiveSource(), QStringLiteral("refresh"), false);
}

QCoro::Task<> SourcesPageViewModel::_refreshActiveSource() {
    // Nothing of this page is used after the wait, so no check that it still exists is needed.
    co_await m_window.controller().refreshCurrentSource(false);
}

void SourcesPageViewModel::configureGuideFeed() {
    m_window.runAction(openGuideFeedDialog(), QStringLiteral("guide feed dialog"), false);
}

QCoro::Task<> SourcesPageViewModel::openGuideFeedDialog() {
    // A copy: the opener may be a coroutine whose captures must live as long as it runs.
    const auto open = m_window.openers().openGuideFeedDialog;
    if (open) co_await open();
}

// Returns a copy, because the saved list may change or the page may go while a coroutine still
// works with the record. An id that is no longer saved gives nothing, and the callers then do
// nothing.
std::optional<SavedSourceRecord> SourcesPageViewModel::_record(const QString &sourceId) const {
    for (const SavedSourceRecord &record : m_window.controller().savedSources())
        if (record.sourceId() == sourceId) return record;
    return std::nullopt;
}

void SourcesPageViewModel::use(const QString &sourceId) {
    if (auto record = _record(sourceId))
        m_window.runAction(activateSource(std::move(*record)), QStringLiteral("source switch"), false);
}

void SourcesPageViewModel::rename(const QString &sourceId) {
    const auto record = _record(sourceId);
    // Called with the window left open, unlike edit.
    if (record && m_window.inputs().onRenamePlaylist) m_window.inputs().onRenamePlaylist(*record);
}

void SourcesPageViewModel::refresh(const QString &sourceId) {
    if (auto record = _record(sourceId))
        m_window.runAction(refreshSource(std::move(*record)), QStringLiteral("source refresh"), false);
}

void SourcesPageViewModel::edit(const QString &sourceId) {
    const auto record = _record(sourceId);
    if (!record) return;
    const auto editSource = m_window.inputs().onEditSource;
    // Callback and record are captured by value, since closing may destroy this page and the
    // window's inputs before the lambda runs.
    m_window.closeThen([editSource, record = *record] {
        if (editSource) editSource(record);
    });
}

void SourcesPageViewModel::remove(const QString &sourceId) {
    if (auto record = _record(sourceId))
        m_window.runAction(confirmRemoveSource(std::move(*record)), QStringLiteral("source removal"), false);
}

QCoro::Task<> SourcesPageViewModel::activateSource(SavedSourceRecord record) {
    // After a wait this page may be gone and its members with it, so the window and the controller
    // are kept as locals.
    const QPointer<SourcesPageViewModel> self(this);
    SettingsWindowViewModel *window = &m_window;
    PlayerController &controller = window->controller();
    window->setBusySourceId(record.sourceId());
    const bool switched = co_await controller.selectSavedSource(record.sourceId());
    // The order matters: the page is a child of the window, so a live page vouches for the window
    // pointer, which must not be followed before self is tested.
    if (!self || !window->isOpen()) co_return;
    window->setBusySourceId(std::nullopt);
    const std::optional<QString> error = controller.playlistErrorMessage();
    // A failed switch for which the controller holds no message shows nothing.
    if (!switched && error) window->showNotice(*error, NoticeService::kFailure);
}

QCoro::Task<> SourcesPageViewModel::refreshSource(SavedSourceRecord record) {
    const QPointer<SourcesPageViewModel> self(this);
    SettingsWindowViewModel *window = &m_window;
    PlayerController &controller = window->controller();
    window->setBusySourceId(record.sourceId());
    // The active source is reloaded where it is. Any other goes through the same call as Use, but
    // here the result is dropped and no notice is shown.
    if (controller.activeSourceId() == record.sourceId())
        co_await controller.refreshCurrentSource(false);
    else
        co_await controller.selectSavedSource(record.sourceId());
    if (!self || !window->isOpen()) co_return;
    window->setBusySourceId(std::nullopt);
}

QCoro::Task<> SourcesPageViewModel::confirmRemoveSource(SavedSourceRecord record) {
    const QPointer<SourcesPageViewModel> self(this);
    SettingsWindowViewModel *window = &m_window;
    PlayerController &controller = window->controller();
    // Copied for the same reason as the opener in openGuideFeedDialog. Without one there is no way
    // to confirm, so nothing is removed.
    const auto confirm = window->openers().confirmRemoveSource;
    if (!confirm) co_return;
    const bool confirmed = co_await confirm(record);
    // The window may have closed while the question was up; even a yes then removes nothing.
    if (!confirmed || !self || !window->isOpen()) co_return;
    // Marked only after the answer, so a declined removal never shows the card as busy.
    window->setBusySourceId(record.sourceId());
    co_await controller.removeSource(record.sourceId());
    // The removal is a second wait, during which the window may close or go, so the earlier check
    // no longer counts.
    if (!self || !window->isOpen()) co_return;
    window->setBusySourceId(std::nullopt);
}

} // namespace nimbral
