/*
 * Holds the settings window's state for the view: it builds the texts, sidebar entries and
 * geometry, and owns the pages, which reach the controller, openers and notices through it. A
 * controller change queues one recompute on the event loop, which rebuilds the sidebar and then
 * the pages, About excepted. A language change rebuilds the texts first and recomputes at once.
 * Pages run their coroutines through runAction; closing the window does not cancel those, but from
 * then on their busy marks and notices are ignored.
 */
#include "presentation/dialogs/settings/settings_window_view_model.h"

#include "application/player_controller.h"
#include "core/async/run_detached.h"
#include "core/logging/safe_logger.h"
#include "l10n/app_localizations.h"
#include "presentation/dialogs/settings/advanced_page_view_model.h"
#include "presentation/dialogs/settings/notice_service.h"
#include "presentation/dialogs/settings/playback_page_view_model.h"
#include "presentation/dialogs/settings/settings_sections.h"
#include "presentation/dialogs/settings/settings_texts.h"
#include "presentation/dialogs/settings/sources_page_view_model.h"
#include "presentation/screens/app_identity.h"
#include "presentation/theme/l10n_bridge.h"

namespace nimbral {

SettingsWindowViewModel::SettingsWindowViewModel(PlayerController &controller, PlaybackSettingsDialogInputs inputs,
                                                 SettingsWindowOpeners openers, std::function<void()> close,
                                                 L10nBridge &l10n, PlaybackTimerSource &timers, QObject *parent)
    : QObject(parent), m_controller(controller), m_inputs(std::move(inputs)), m_openers(std::move(openers)),
      m_close(std::move(close)), m_l10n(&l10n), m_notices(new NoticeService(timers, this)),
      m_activeSection(m_inputs.initialSection) {
    m_geometry = computeSettingsWindowGeometry(m_windowWidth, m_windowHeight, m_textScale);
    _buildTexts();
    _buildSections();
    // The pages come after the geometry, texts and sections because they call back into this
    // object from their own constructors, as the Sources page does for the language and the
    // controller.
    m_sourcesPage = new SourcesPageViewModel(*this);
    m_playbackPage = new PlaybackPageViewModel(*this);
    m_advancedPage = new AdvancedPageViewModel(*this);
    m_audioSubtitlesPage = new AudioSubtitlesPageViewModel(*this);
    m_appearancePage = new AppearancePageViewModel(*this);
    m_aboutPage = new AboutPageViewModel(*this);
    // Connected last, so that each page pointer is set before _recompute or the language handler
    // can use it.
    connect(&controller, &PlayerController::changed, this, &SettingsWindowViewModel::_scheduleRecompute);
    connect(&l10n, &L10nBridge::languageChanged, this, [this] {
        _buildTexts();
        emit textsChanged();
        _buildSections();
        m_sourcesPage->rebuildTexts();
        m_playbackPage->rebuildTexts();
        m_advancedPage->rebuildTexts();
        m_audioSubtitlesPage->rebuildTexts();
        m_appearancePage->rebuildTexts();
        m_aboutPage->rebuildTexts();
        // Page states hold translated strings too, such as the refresh label, so new texts alone
        // would leave those in the old language.
        _recompute();
    });
}

SettingsWindowViewModel::~SettingsWindowViewModel() = default;

const AppLocalizations &SettingsWindowViewModel::l10n() const {
    return m_l10n->localizations();
}

void SettingsWindowViewModel::_buildTexts() {
    const AppLocalizations &l10n = this->l10n();
    m_texts = {
        {QStringLiteral("title"), l10n.settingsDialogTitle()},
        {QStringLiteral("subtitle"), settingsText(l10n, SettingsText::dialogSubtitle)},
        {QStringLiteral("closeTooltip"), l10n.actionClose()},
        {QStringLiteral("done"), l10n.actionDone()},
        {QStringLiteral("footer"), app_identity::displayName() + QStringLiteral(" v0.6.0-preview")},
    };
}

void SettingsWindowViewModel::_buildSections() {
    const AppLocalizations &l10n = this->l10n();
    const bool diagnostics = m_controller.isDiagnosticsEnabled();
    QVariantList sections;
    for (const SettingsSectionInfo &info : settingsSections()) {
        sections.append(QVariantMap{
            {QStringLiteral("navKey"), info.navKey},
            {QStringLiteral("pageKey"), info.pageKey},
            {QStringLiteral("label"), (l10n.*info.label)()},
            {QStringLiteral("glyph"), static_cast<int>(info.glyph)},
            {QStringLiteral("selected"), info.section == m_activeSection},
            {QStringLiteral("attention"), info.section == SettingsSection::advanced && diagnostics},
        });
    }
    // This runs on each recompute, and most controller changes need not touch the sidebar. Without
    // the comparison the view would be told to rebuild it each time.
    if (sections == m_sections) return;
    m_sections = std::move(sections);
    emit sectionsChanged();
}

QString SettingsWindowViewModel::activePageKey() const {
    return settingsSectionInfo(m_activeSection).pageKey;
}

QVariantMap SettingsWindowViewModel::layout() const {
    return {
        {QStringLiteral("width"), m_geometry.width},
        {QStringLiteral("height"), m_geometry.height},
        {QStringLiteral("compact"), m_geometry.compact},
        {QStringLiteral("pagePadding"), m_geometry.pagePadding},
        {QStringLiteral("sidebarWidth"), m_geometry.sidebarWidth},
    };
}

void SettingsWindowViewModel::setWindowSize(double width, double height) {
    m_windowWidth = width;
    m_windowHeight = height;
    const SettingsWindowGeometry geometry = computeSettingsWindowGeometry(width, height, m_textScale);
    // From about 1174 by 867 upwards both sizes sit at their maximum of 1080 by 780, so further
    // growth of the window emits nothing.
    if (geometry == m_geometry) return;
    m_geometry = geometry;
    emit layoutChanged();
}

void SettingsWindowViewModel::setTextScale(double scale) {
    m_textScale = scale;
    // Reuses the last reported window size, so only the sidebar width can change here: 238 at
    // scale 1.2 becomes 285.6.
    setWindowSize(m_windowWidth, m_windowHeight);
}

bool SettingsWindowViewModel::isDropdownStacked(double availableWidth) const {
    return isSettingsDropdownStacked(availableWidth, m_textScale);
}

void SettingsWindowViewModel::selectSection(int index) {
    // The index is cast straight to the enum, so this check relies on the enum counting up from 0
    // with one value for each table entry.
    if (index < 0 || index >= static_cast<int>(settingsSections().size())) return;
    const auto section = static_cast<SettingsSection>(index);
    if (section == m_activeSection) return;
    m_activeSection = section;
    // The selected flag is stored inside the section list, so the list must be rebuilt as well as
    // the active section announced.
    _buildSections();
    emit activeSectionChanged();
}

void SettingsWindowViewModel::close() {
    if (!m_open) return;
    // Cleared before m_close runs, so a call that comes back through close() stops at the check
    // above, and tasks that resume later find the window closed.
    m_open = false;
    m_notices->clear();
    if (m_close) m_close();
}

void SettingsWindowViewModel::dialogClosed() {
    // Does what close() does except call m_close, since the popup has already gone.
    m_open = false;
    m_notices->clear();
}

void SettingsWindowViewModel::closeThen(const std::function<void()> &callback) {
    // The view model may go with the close.
    const std::function<void()> call = callback;
    // Only the local copy may be used from here on. The Sources page passes references into
    // m_inputs, which would go together with this object.
    close();
    if (call) call();
}

void SettingsWindowViewModel::setBusySourceId(std::optional<QString> sourceId) {
    // There is one id for the whole window, so marking a second source busy takes the mark off the
    // first.
    if (!m_open || m_busySourceId == sourceId) return;
    m_busySourceId = std::move(sourceId);
    emit busySourceIdChanged();
    // The busy flag is part of the cards, and setting it changes nothing in the controller that
    // would trigger a recompute.
    m_sourcesPage->recompute();
}

void SettingsWindowViewModel::showNotice(QString text, std::chrono::milliseconds duration) {
    if (m_open) m_notices->show(std::move(text), duration);
}

QCoro::Task<> SettingsWindowViewModel::updatePrefs(PlaybackPreferences preferences) {
    co_await m_controller.updatePlaybackPreferences(std::move(preferences));
}

void SettingsWindowViewModel::runAction(QCoro::Task<> task, const QString &what, bool savesSettings) {
    // A QCoro task starts when it is called, so it arrives here already suspended or finished. Its
    // failure may be reported after the view model has gone: the logger is fetched now so that the
    // entry is still written, while the notice needs a live view model.
    const QPointer<SettingsWindowViewModel> self(this);
    SafeLogger *logger = &m_controller.logger();
    async::runDetached(std::move(task), [self, logger, what, savesSettings](QString failure) {
        logger->error(kLogTag, what + QStringLiteral(" failed: ") + failure);
        if (self && savesSettings)
            self->showNotice(settingsText(self->l10n(), SettingsText::saveFailed), NoticeService::kFailure);
    });
}

void SettingsWindowViewModel::_scheduleRecompute() {
    // Several changes before the event loop gets to the queued call, say three in a row, give one
    // recompute.
    if (m_recomputePosted) return;
    m_recomputePosted = true;
    QMetaObject::invokeMethod(this, &SettingsWindowViewModel::_recompute, Qt::QueuedConnection);
}

void SettingsWindowViewModel::_recompute() {
    // Reset before the work, so that a change arriving during the recompute queues another one
    // instead of being lost.
    m_recomputePosted = false;
    _buildSections();
    m_sourcesPage->recompute();
    m_playbackPage->recompute();
    m_advancedPage->recompute();
    m_audioSubtitlesPage->recompute();
    m_appearancePage->recompute();
}

} // namespace nimbral
