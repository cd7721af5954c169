#pragma once

#include "domain/models/saved_source_record.h"
#include "domain/models/saved_source_secret.h"
#include "presentation/dialogs/dialog_inputs.h"

#include <QCoro/QCoroTask>
#include <QObject>
#include <QString>
#include <QUrl>
#include <QVariant>
#include <QtQmlIntegration>
#include <functional>
#include <memory>
#include <optional>

namespace nimbral {

class ClipboardService;
class FileDialogService;
class L10nBridge;
class PlaybackTimerSource;

class DialogRouter;
struct DialogRequest;
class HomeScreenState;
class PlayerController;

// The home screen's dialog openers: each builds its dialog's inputs from the controller and the screen and
// shows it through the router as a tracked dialog. Editing and renaming a source, the parental chip and a
// category choice complete when their dialog has closed; the others return at once and let the dialog
// run. After every wait an opener stops when the screen is gone. UI thread only.
class HomeScreenDialogs : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("The shell builds the dialog openers.")

public:
    // All five must outlive the openers.
    HomeScreenDialogs(PlayerController &controller, HomeScreenState &homeState, DialogRouter &router, L10nBridge &l10n,
                      PlaybackTimerSource &timers, QObject *parent = nullptr);

    // The view modes' fullscreen toggle, which the settings window's fullscreen switch calls; nothing until
    // the shell sets it.
    void setToggleFullscreen(std::function<void()> toggle) { m_toggleFullscreen = std::move(toggle); }
    // The import dialog's Browse; the Qt Quick file dialog through the router unless replaced.
    void setFileDialogs(std::shared_ptr<FileDialogService> fileDialogs) { m_fileDialogs = std::move(fileDialogs); }
    // The account and device dialog's copy buttons and pairing link; nothing is copied or opened until set.
    void setClipboard(std::shared_ptr<ClipboardService> clipboard) { m_clipboard = std::move(clipboard); }
    void setBrowserOpener(std::function<QCoro::Task<bool>(QUrl)> open) { m_openInBrowser = std::move(open); }

    void openImportDialog(std::optional<SavedSourceRecord> editingSource = std::nullopt,
                          std::optional<SavedSourceSecret> editingSecret = std::nullopt);
    void openXtreamLoginDialog(std::optional<SavedSourceRecord> editingSource = std::nullopt,
                               std::optional<SavedSourceSecret> editingSecret = std::nullopt);
    QCoro::Task<> openEditSourceDialog(SavedSourceRecord record);
    QCoro::Task<> openRenamePlaylistDialog(SavedSourceRecord record);
    Q_INVOKABLE void openManageSourcesDialog();
    // The question before a source is removed: true only when the user confirmed it.
    QCoro::Task<bool> confirmRemoveSource(SavedSourceRecord record);
    Q_INVOKABLE void openAccountDeviceDialog();
    // Completes when the dialog has closed; what it started runs on.
    QCoro::Task<> showAccountDeviceDialog();
    void openPlaybackSettingsDialog(SettingsSection initialSection = SettingsSection::sourcesAccounts);
    // The settings window on `inputs`, tracked, its sub-dialogs wired as the home screen wires them.
    DialogRequest playbackSettingsRequest(PlaybackSettingsDialogInputs inputs);
    Q_INVOKABLE void openLanguagePickerDialog();
    // The chosen language's code, or nothing when the picker was left without a choice. Over the settings
    // window it opens untracked.
    QCoro::Task<std::optional<QString>> showLanguagePicker(bool tracked = true);
    // The guide's two dialogs: modal, untracked, their result unused. The guide source dialog completes
    // when it has closed, however it closed.
    void openEpgChannelMappingDialog(ChannelPtr channel);
    QCoro::Task<> openXmltvConfigDialog();
    // Nothing without a playlist.
    Q_INVOKABLE void openGlobalSearchDialog();
    Q_INVOKABLE void openDirectStreamDialog();
    // Over the tracks of the snapshot taken now.
    Q_INVOKABLE void openAudioTrackSelector();
    Q_INVOKABLE void openSubtitleTrackSelector();
    QCoro::Task<> handleQuickParentalStatusTap();
    // A restricted category asks for the PIN first and is chosen only when the dialog answers true.
    QCoro::Task<> handleSelectCategory(QString categoryId);

    // The same, for QML: started without waiting.
    Q_INVOKABLE void openImport() { openImportDialog(); }
    Q_INVOKABLE void openXtreamLogin() { openXtreamLoginDialog(); }
    Q_INVOKABLE void openSettings() { openPlaybackSettingsDialog(); }
    Q_INVOKABLE void openXmltvConfig();
    Q_INVOKABLE void tapParentalStatus();
    Q_INVOKABLE void selectCategory(const QString &categoryId);

private:
    QCoro::Task<> _showImportDialog(std::optional<SavedSourceRecord> record, std::optional<SavedSourceSecret> secret);
    QCoro::Task<> _showXtreamLoginDialog(std::optional<SavedSourceRecord> record,
                                         std::optional<SavedSourceSecret> secret);
    QCoro::Task<QVariant> _open(DialogRequest request);
    void _openDetached(DialogRequest request);
    void _runDetached(QCoro::Task<> task, const QString &opener);
    void _openTrackSelector(TrackSelectorDialogInputs inputs, bool tracked = true);
    // The licences page over the settings window.
    void _openLicenses();
    // Callbacks handed to dialogs, which may outlive these openers.
    std::function<void()> _opener(void (*open)(HomeScreenDialogs &));
    std::function<void(SavedSourceRecord)> _sourceOpener(QCoro::Task<> (HomeScreenDialogs::*open)(SavedSourceRecord));
    bool _isScreenGone() const;

    PlayerController &m_controller;
    HomeScreenState &m_homeState;
    DialogRouter &m_router;
    L10nBridge &m_l10n;
    PlaybackTimerSource &m_timers;
    std::function<void()> m_toggleFullscreen;
    std::shared_ptr<FileDialogService> m_fileDialogs;
    std::shared_ptr<ClipboardService> m_clipboard;
    std::function<QCoro::Task<bool>(QUrl)> m_openInBrowser;
};

} // namespace nimbral
