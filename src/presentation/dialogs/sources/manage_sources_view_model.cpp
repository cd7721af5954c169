/*
 * Feeds the manage dialog from the player controller and sends its button presses back. Controller
 * signals lead through a queued call to recompute(), which rebuilds all rows and announces a
 * change of the empty or syncing state. Row actions look the id up again in the controller's saved
 * sources, then either call an opener from the inputs or start a detached task through _run().
 * Such tasks can outlive the dialog, so they hold the controller pointer and their own copies
 * instead of the view model.
 */
#include "presentation/dialogs/sources/manage_sources_view_model.h"

#include "application/player_controller.h"
#include "core/async/run_detached.h"
#include "core/logging/safe_logger.h"
#include "l10n/app_localizations.h"
#include "presentation/theme/l10n_bridge.h"

namespace nimbral {
namespace {

const QString kManageSourcesLogTag = QStringLiteral("ManageSources");

// The id is taken by value because the coroutine goes on after its caller has returned, when a
// reference to the caller's string could dangle.
QCoro::Task<> selectThenRefresh(PlayerController *controller, QString sourceId) {
    if (controller->activeSourceId() != sourceId) {
        co_await controller->selectSavedSource(sourceId);
        // A failed switch leaves another source active, which is not the one asked for.
        if (controller->activeSourceId() != sourceId) co_return;
    }
    co_await controller->refreshCurrentSource();
}

// Holds its own copy of the callback, which keeps whatever it captured alive while the question is
// open. The weak pointer expires with the view model.
QCoro::Task<> confirmThenRemove(PlayerController *controller,
                                std::function<QCoro::Task<bool>(SavedSourceRecord)> confirm, SavedSourceRecord record,
                                std::weak_ptr<bool> dialogAlive) {
    // Must be read before the record is moved into the question.
    const QString sourceId = record.sourceId();
    QCoro::Task<bool> asking = confirm(std::move(record));
    const bool confirmed = co_await std::move(asking);
    // A dialog that went away while the question was open counts as a no, even if the answer was
    // yes.
    if (!confirmed || dialogAlive.expired()) co_return;
    co_await controller->removeSource(sourceId);
}

} // namespace

ManageSourcesViewModel::ManageSourcesViewModel(PlayerController &controller, ManageSourcesDialogInputs inputs,
                                               std::function<void()> close, L10nBridge &l10n, QObject *parent)
    : QObject(parent), m_controller(controller), m_inputs(std::move(inputs)), m_close(std::move(close)), m_l10n(&l10n),
      m_rows(this) {
    // Texts and rows are filled before any signal is connected, so the first bindings already read
    // complete values.
    _buildTexts();
    recompute();
    connect(&controller, &PlayerController::changed, this, &ManageSourcesViewModel::_scheduleRecompute);
    connect(&l10n, &L10nBridge::languageChanged, this, [this] {
        _buildTexts();
        emit textsChanged();
        _scheduleRecompute();
    });
}

ManageSourcesViewModel::~ManageSourcesViewModel() = default;

void ManageSourcesViewModel::_buildTexts() {
    if (!m_l10n) return;
    const AppLocalizations &l10n = m_l10n->localizations();
    m_texts = {
        {QStringLiteral("title"), l10n.manageSourcesTitle()},
        {QStringLiteral("subtitle"), l10n.manageSourcesSubtitle()},
        {QStringLiteral("closeTooltip"), l10n.actionClose()},
        {QStringLiteral("empty"), l10n.manageSourcesEmpty()},
        {QStringLiteral("addXtream"), l10n.homeAddXtreamAccount()},
        {QStringLiteral("addM3u"), l10n.sourceAddM3uShort()},
        {QStringLiteral("done"), l10n.actionDone()},
        {QStringLiteral("active"), l10n.sourceActiveBadge()},
        {QStringLiteral("select"), l10n.sourceSelectButton()},
        {QStringLiteral("renameTooltip"), l10n.sourceRenameTooltip()},
        {QStringLiteral("refreshTooltip"), l10n.sourceRefreshTooltip()},
        {QStringLiteral("refreshingTooltip"), l10n.sourceRefreshingTooltip()},
        {QStringLiteral("editTooltip"), l10n.sourceEditTooltip()},
        {QStringLiteral("removeTooltip"), l10n.sourceRemoveTooltip()},
        {QStringLiteral("accountHeader"), l10n.sourceProviderAccountHeader()},
    };
}

QString ManageSourcesViewModel::cloudLabel() const {
    return m_cloudSyncing ? QStringLiteral("Cloud Syncing...") : QStringLiteral("Cloud Reload");
}

// Folds a burst of signals into one rebuild: three changes within one turn of the event loop queue
// a single recompute. Qt drops the queued call if the view model is destroyed first.
void ManageSourcesViewModel::_scheduleRecompute() {
    if (m_recomputeQueued) return;
    m_recomputeQueued = true;
    QMetaObject::invokeMethod(this, &ManageSourcesViewModel::recompute, Qt::QueuedConnection);
}

void ManageSourcesViewModel::recompute() {
    // Cleared before the work, so a change signalled during the rebuild queues another pass
    // instead of being lost.
    m_recomputeQueued = false;
    if (!m_l10n) return;
    SourceRowsInputs inputs;
    inputs.records = m_controller.savedSources();
    inputs.activeSourceId = m_controller.activeSourceId();
    if (const PlaylistDocumentPtr &document = m_controller.playlist())
        inputs.activeAccount = document->xtreamAccountInfo();
    inputs.showsCachedLibrary = m_controller.isShowingCachedLibrary();
    inputs.isRefreshing = m_controller.isPlaylistLoading() || m_controller.isBackgroundRefreshing();
    // Both old values must be taken before setRows() and the sync flag overwrite them. Going from
    // two rows to one emits no stateChanged, going from one to none does.
    const bool wasEmpty = isEmpty();
    const bool wasSyncing = m_cloudSyncing;
    m_rows.setRows(computeSourceRows(inputs, m_l10n->localizations()));
    m_cloudSyncing = m_controller.companionState().isSyncing();
    if (wasEmpty != isEmpty() || wasSyncing != m_cloudSyncing) emit stateChanged();
}

std::optional<SavedSourceRecord> ManageSourcesViewModel::_record(const QString &sourceId) const {
    for (const SavedSourceRecord &record : m_controller.savedSources())
        if (record.sourceId() == sourceId) return record;
    return std::nullopt;
}

void ManageSourcesViewModel::_run(QCoro::Task<> task, const QString &action) {
    // The failure handler captures the logger and not this, because the task may fail after the
    // dialog has closed.
    SafeLogger *logger = &m_controller.logger();
    async::runDetached(std::move(task), [logger, action](QString failure) {
        logger->error(kManageSourcesLogTag, action + QStringLiteral(" failed: ") + failure);
    });
}

void ManageSourcesViewModel::select(const QString &sourceId) {
    if (!_record(sourceId)) return;
    _run(async::discardResult(m_controller.selectSavedSource(sourceId)), QStringLiteral("Selecting a source"));
}

void ManageSourcesViewModel::rename(const QString &sourceId) {
    if (const std::optional<SavedSourceRecord> record = _record(sourceId); record && m_inputs.rename)
        m_inputs.rename(*record);
}

void ManageSourcesViewModel::refresh(const QString &sourceId) {
    if (!_record(sourceId)) return;
    _run(selectThenRefresh(&m_controller, sourceId), QStringLiteral("Refreshing a source"));
}

void ManageSourcesViewModel::edit(const QString &sourceId) {
    const std::optional<SavedSourceRecord> record = _record(sourceId);
    if (!record) return;
    // The view model may go with the close.
    const auto open = m_inputs.edit;
    // The opener and the record are local copies by now, so nothing below touches a member after
    // the close.
    close();
    if (open) open(*record);
}

void ManageSourcesViewModel::remove(const QString &sourceId) {
    std::optional<SavedSourceRecord> record = _record(sourceId);
    // Without a confirmation callback nothing is removed, so no source is ever deleted unasked.
    if (!record || !m_inputs.confirmRemove) return;
    _run(confirmThenRemove(&m_controller, m_inputs.confirmRemove, std::move(*record), m_alive),
         QStringLiteral("Removing a source"));
}

void ManageSourcesViewModel::addXtreamAccount() {
    // Copied out before closing, for the same reason as in edit().
    const auto open = m_inputs.addXtreamAccount;
    close();
    if (open) open();
}

void ManageSourcesViewModel::addM3uPlaylist() {
    const auto open = m_inputs.addM3uPlaylist;
    close();
    if (open) open();
}

void ManageSourcesViewModel::reloadCloud() {
    _run(async::discardResult(m_controller.reloadCompanionAndPlaylists()), QStringLiteral("Cloud reload"));
}

void ManageSourcesViewModel::close() {
    if (m_closed) return;
    // Set before the callback, so a close that comes back in from it does nothing and m_close runs
    // at most once.
    m_closed = true;
    if (m_close) m_close();
}

} // namespace nimbral
