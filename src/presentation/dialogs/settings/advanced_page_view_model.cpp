/*
 * Connects the Advanced page to the player controller: it gathers inputs, lets computeAdvancedPage
 * turn them into a state, and publishes that state as QML maps. rebuildTexts handles the language
 * and ends in recompute, which signals only when the state differs from the last one. Simple
 * actions change the controller or the preferences directly, while copying and exporting run as
 * coroutines handed to the window's runAction. Those that wait guard against the page being
 * destroyed in the meantime.
 */
#include "presentation/dialogs/settings/advanced_page_view_model.h"

#include "application/player_controller.h"
#include "core/io/atomic_write.h"
#include "core/io/file_system_exception.h"
#include "core/logging/safe_logger.h"
#include "infrastructure/desktop/clipboard_service.h"
#include "infrastructure/metadata/imdb_cast_photo_enricher.h"
#include "l10n/app_localizations.h"
#include "presentation/dialogs/file_dialog_service.h"
#include "presentation/dialogs/settings/advanced_page_texts.h"
#include "presentation/dialogs/settings/log_entries_model.h"
#include "presentation/dialogs/settings/notice_service.h"
#include "presentation/dialogs/settings/settings_window_view_model.h"
#include "presentation/screens/app_identity.h"
#include "presentation/widgets/guide/guide_diagnostics_inputs.h"

#include <QFile>
#include <QPointer>

namespace nimbral {

using namespace Qt::StringLiterals;

namespace {

constexpr std::chrono::milliseconds kStreamCopiedDuration{4000};

QString castPhotosHost() {
    // Read once from the default settings and kept, so the host named on the page comes from the
    // enricher's own service address instead of a second copy of it.
    static const QString host = ImdbCastPhotoEnricherSettings().suggestionServiceBase.host();
    return host;
}

QVariantList chipList(const std::vector<TelemetryChip> &chips) {
    QVariantList list;
    // QML reads the entries by these key names, so renaming one here also means changing the page.
    for (const TelemetryChip &chip : chips)
        list.append(QVariantMap{{u"label"_s, chip.label}, {u"value"_s, chip.value}});
    return list;
}

QVariantList lineList(const std::vector<GuideDiagnostics::Field> &lines) {
    QVariantList list;
    for (const GuideDiagnostics::Field &line : lines)
        list.append(QVariantMap{{u"key"_s, line.key}, {u"label"_s, line.label}, {u"value"_s, line.value}});
    return list;
}

// The guide's selection, else the playing channel; its programme, else the one airing now.
GuideDiagnostics::Inputs guideInputs(const PlayerController &controller) {
    ChannelPtr channel = controller.selectedGuideChannel();
    if (!channel) channel = controller.currentSnapshot().activeChannel();
    // The channel is moved away here and must not be used below this line.
    GuideDiagnostics::Inputs in = readGuideDiagnosticsInputs(controller, std::move(channel));
    in.now = controller.clock().now();
    in.schedule = controller.guideChannelSchedule();
    in.program = controller.selectedGuideProgram();
    // Needs both the time and the schedule set above. Without a schedule the programme stays
    // empty, and the page shows "No program selected".
    if (!in.program && in.schedule) in.program = in.schedule->nowPlayingAt(in.now);
    return in;
}

// Writes the whole report or nothing; a failed write leaves no temporary file beside the chosen path.
bool writeReport(const QString &path, const QString &report, SafeLogger &logger) {
    try {
        io::writeFileAtomically(path, report.toUtf8());
        return true;
    } catch (const io::FileSystemException &error) {
        // The removal's result is ignored: the write may have failed before the temporary file
        // existed.
        QFile::remove(io::temporarySiblingPath(path));
        logger.warning(SettingsWindowViewModel::kLogTag,
                       u"Diagnostics export failed: "_s + QString::fromUtf8(error.what()));
        return false;
    }
}

} // namespace

// The log model is created in the initialiser list because the first recompute already fills it.
// It is a child of the page, and the page is a child of the window, so Qt deletes both with their
// parents.
AdvancedPageViewModel::AdvancedPageViewModel(SettingsWindowViewModel &window)
    : QObject(&window), m_window(window), m_logEntries(new LogEntriesModel(this)) {
    rebuildTexts();
    recompute();
}

void AdvancedPageViewModel::rebuildTexts() {
    const AppLocalizations &l10n = m_window.l10n();
    const auto text = [&l10n](AdvancedText id) { return advancedText(l10n, id); };
    m_texts = {
        {u"title"_s, l10n.settingsSectionAdvanced()},
        {u"subtitle"_s, text(AdvancedText::subtitle)},
        {u"externalTitle"_s, text(AdvancedText::externalPlayerTitle)},
        {u"stopAndCopy"_s, l10n.settingsStopAndCopyVlc()},
        {u"externalWarning"_s, text(AdvancedText::externalPlayerWarning)},
        {u"castTitle"_s, text(AdvancedText::castPhotosTitle)},
        {u"experimental"_s, text(AdvancedText::experimental)},
        {u"castPrivacy"_s, text(AdvancedText::castPhotosPrivacy)},
        {u"technicalTitle"_s, u"Technical Details"_s},
        {u"technicalBody"_s,
         u"• Playback Engine: Single-instance libmpv (Qt Quick OpenGL) video renderer.\n"
         u"• Hardware Decoding: libmpv GPU acceleration (auto-safe mode: VA-API, NVDEC or VDPAU) with automatic "
         u"software fallback.\n"
         u"• Credential Protection: Saved account secrets are encrypted locally (XChaCha20-Poly1305) under a "
         u"key file only your user account can read."_s},
        {u"diagnosticsTitle"_s, u"Diagnostics"_s},
        {u"diagnosticsDescription"_s,
         u"Off by default. Turn on only when troubleshooting playback, EPG matching, or network errors. Live "
         u"libmpv telemetry sampling runs only while enabled."_s},
        {u"copyDiagnostics"_s, u"Copy Redacted Diagnostics"_s},
        {u"exportDiagnostics"_s, u"Export to File"_s},
        {u"clearLog"_s, u"Clear Log Buffer"_s},
        {u"telemetryHeading"_s, u"Playback Engine Telemetry (Sampling Active)"_s},
        {u"guideHeading"_s, u"EPG / TV Guide Diagnostics"_s},
        {u"logRedacted"_s, u"Credentials & URLs redacted"_s},
        {u"logEmpty"_s, u"No diagnostic log entries recorded."_s},
    };
    emit textsChanged();
    // The external player text holds the button's localised label.
    m_computed = false;
    // With m_computed cleared the comparison is skipped, so stateChanged is sent even if the new
    // state equals the old one.
    recompute();
}

void AdvancedPageViewModel::recompute() {
    const PlayerController &controller = m_window.controller();
    const PlaybackPreferences &preferences = controller.playbackPreferences();
    AdvancedPageInputs inputs;
    inputs.activeChannel = controller.currentSnapshot().activeChannel();
    inputs.castPhotosEnabled = preferences.experimentalImdbCastPhotosEnabled();
    inputs.castPhotosHost = castPhotosHost();
    inputs.diagnosticsEnabled = controller.isDiagnosticsEnabled();
    QList<SafeLogEntry> entries;
    // While diagnostics are off, telemetry, guide and log are not read at all; the empty entry
    // list then also clears the log model.
    if (inputs.diagnosticsEnabled) {
        inputs.playback = controller.playback();
        inputs.hardwareDecoding = preferences.hardwareAccelerationEnabled();
        inputs.guide = guideInputs(controller);
        entries = controller.logger().entries();
        inputs.logEntryCount = entries.size();
    }
    // Done before the comparison because the state holds only the number of entries. If one entry
    // replaces another the count stays the same, and the early return would leave the old rows on
    // screen.
    m_logEntries->setEntries(entries);
    AdvancedPageState state = computeAdvancedPage(inputs, m_window.l10n());
    if (m_computed && state == m_state) return;
    m_computed = true;
    // Stored before the signal, so that a handler reading stateMap gets the new values.
    m_state = std::move(state);
    emit stateChanged();
}

QVariantMap AdvancedPageViewModel::stateMap() const {
    return {
        {u"copyEnabled"_s, m_state.copyEnabled},
        {u"externalPlayerText"_s, m_state.externalPlayerText},
        {u"castPhotosEnabled"_s, m_state.castPhotosEnabled},
        {u"castPhotosDescription"_s, m_state.castPhotosDescription},
        {u"diagnosticsEnabled"_s, m_state.diagnosticsEnabled},
        {u"telemetry"_s, chipList(m_state.telemetry)},
        {u"guideLines"_s, lineList(m_state.guideLines)},
        {u"logHeader"_s, m_state.logHeader},
        {u"logEmpty"_s, m_state.logEmpty},
    };
}

void AdvancedPageViewModel::stopAndCopyStreamUrl() {
    m_window.runAction(handleStopAndCopyStreamUrl(), u"stop and copy"_s, false);
}

void AdvancedPageViewModel::setCastPhotosEnabled(bool enabled) {
    // Only the cast photo choice is filled in; the changes are then applied to a copy of the
    // current preferences.
    PlaybackPreferences::Changes changes;
    changes.experimentalImdbCastPhotosEnabled = enabled;
    m_window.runAction(m_window.updatePrefs(m_window.controller().playbackPreferences().copyWith(changes)),
                       u"cast photos"_s, true);
}

void AdvancedPageViewModel::setDiagnosticsEnabled(bool enabled) {
    m_window.controller().setDiagnosticsEnabled(enabled);
}

void AdvancedPageViewModel::copyRedactedDiagnostics() {
    m_window.runAction(copyRedactedDiagnosticsReport(), u"diagnostics copy"_s, false);
}

void AdvancedPageViewModel::exportRedactedDiagnostics() {
    m_window.runAction(exportRedactedDiagnosticsToFile(), u"diagnostics export"_s, false);
}

void AdvancedPageViewModel::clearLog() {
    m_window.controller().logger().clear();
    // The logger tells nobody.
    recompute();
}

QCoro::Task<> AdvancedPageViewModel::handleStopAndCopyStreamUrl() {
    // Playback takes time to stop and the settings window may close meanwhile. The pointer then
    // becomes null, whereas this would dangle.
    const QPointer<AdvancedPageViewModel> self(this);
    const std::shared_ptr<ClipboardService> clipboard = m_window.openers().clipboard;
    // Checked before playback is stopped, so a missing clipboard does not interrupt the viewer for
    // nothing.
    if (!clipboard) co_return;
    const std::optional<QString> address = co_await m_window.controller().stopAndExtractActiveStreamUrl();
    if (!address || address->isEmpty()) co_return;
    // As the channel holds it: the external player needs the credentials.
    clipboard->setText(*address);
    // The copy above uses only locals and happens even if the page is gone; only the notice needs
    // the page.
    if (self)
        self->m_window.showNotice(u"Playback stopped (progress saved) and stream URL copied. Warning: the copied "
                                  u"URL may contain private account credentials."_s,
                                  kStreamCopiedDuration);
}

// Nothing is awaited here, and a QCoro task starts running at once, so the body finishes within
// the call and needs no guard for the page's lifetime.
QCoro::Task<> AdvancedPageViewModel::copyRedactedDiagnosticsReport() {
    const std::shared_ptr<ClipboardService> clipboard = m_window.openers().clipboard;
    if (!clipboard) co_return;
    clipboard->setText(m_window.controller().buildRedactedDiagnosticsReport());
    m_window.showNotice(u"Redacted diagnostics report copied to clipboard (credentials, tokens & stream URLs "
                        u"removed)."_s,
                        NoticeService::kSuccess);
}

QCoro::Task<> AdvancedPageViewModel::exportRedactedDiagnosticsToFile() {
    const QPointer<AdvancedPageViewModel> self(this);
    const std::shared_ptr<FileDialogService> fileDialogs = m_window.openers().fileDialogs;
    if (!fileDialogs) co_return;
    // Kept as a local reference because the logger is needed after the dialog closes, when the
    // page may no longer exist. The controller must outlive the dialog.
    PlayerController &controller = m_window.controller();
    // The file holds the state of the moment of the click, not of the dialog's close.
    const QString report = controller.buildRedactedDiagnosticsReport();
    const QString suggestedName = diagnosticsExportFileName(controller.clock().now());
    const QString title = u"Export Redacted "_s + app_identity::displayName() + u" Diagnostics"_s;
    const QStringList extensions{u"txt"_s, u"log"_s};
    const std::optional<QString> path = co_await fileDialogs->saveFile(title, extensions, suggestedName);
    // An absent or blank path ends the export silently, with no file and no notice.
    if (!path || path->trimmed().isEmpty()) co_return;
    const bool written = writeReport(*path, report, controller.logger());
    // The file is written even if the page was closed while the dialog was open; only the notice
    // about the result is dropped.
    if (!self) co_return;
    if (written)
        self->m_window.showNotice(u"Redacted diagnostics saved to file."_s, NoticeService::kSuccess);
    else
        self->m_window.showNotice(u"Could not write diagnostics file to the chosen path."_s, NoticeService::kFailure);
}

} // namespace nimbral
