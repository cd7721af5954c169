#pragma once

#include "domain/models/playback_preferences.h"
#include "domain/models/saved_source_record.h"
#include "presentation/dialogs/dialog_inputs.h"
#include "presentation/dialogs/settings/about_page_view_model.h"
#include "presentation/dialogs/settings/appearance_page_view_model.h"
#include "presentation/dialogs/settings/audio_subtitles_page_view_model.h"
#include "presentation/dialogs/settings/notice_service.h"
#include "presentation/dialogs/settings/playback_page_view_model.h"
#include "presentation/dialogs/settings/settings_window_geometry.h"
#include "presentation/dialogs/settings/sources_page_view_model.h"

#include <QCoro/QCoroTask>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QVariant>
#include <QVariantList>
#include <QVariantMap>
#include <QtQmlIntegration>
#include <chrono>
#include <functional>
#include <memory>
#include <optional>

namespace nimbral {

class AdvancedPageViewModel;
class AppLocalizations;
class ClipboardService;
class FileDialogService;
class L10nBridge;
class PlaybackTimerSource;
class PlayerController;

// The dialogs the settings window opens over itself and awaits.
struct SettingsWindowOpeners {
    // True only when the user confirmed the removal.
    std::function<QCoro::Task<bool>(SavedSourceRecord)> confirmRemoveSource;
    std::function<QCoro::Task<>()> openGuideFeedDialog;
    // The PIN dialog's result: true, false, or invalid for no result.
    std::function<QCoro::Task<QVariant>(ParentalPinDialogInputs)> openParentalPin;
    // The Advanced page's copies and its export; without them nothing is copied or exported.
    std::shared_ptr<ClipboardService> clipboard;
    std::shared_ptr<FileDialogService> fileDialogs;
    // Not awaited: each runs on over the window.
    std::function<void(TrackSelectorDialogInputs)> openTrackSelector;
    std::function<void()> openLanguagePicker;
    std::function<void()> openLicenses;
};

// The settings window: which page is shown, the sidebar, its size for the application window, the one busy
// source card, and the notices shown while it is open. It keeps no copy of the preferences: every page reads
// the controller on each recompute, which follows the controller's notifications. UI thread only.
class SettingsWindowViewModel : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("The settings window's opener builds its view model.")
    Q_PROPERTY(int activeSection READ activeSectionIndex NOTIFY activeSectionChanged)
    Q_PROPERTY(QString activePageKey READ activePageKey NOTIFY activeSectionChanged)
    Q_PROPERTY(QVariantList sections READ sections NOTIFY sectionsChanged)
    Q_PROPERTY(QVariantMap texts READ texts NOTIFY textsChanged)
    Q_PROPERTY(QVariantMap layout READ layout NOTIFY layoutChanged)
    Q_PROPERTY(NoticeService *notices READ notices CONSTANT)
    Q_PROPERTY(SourcesPageViewModel *sourcesPage READ sourcesPage CONSTANT)
    Q_PROPERTY(PlaybackPageViewModel *playbackPage READ playbackPage CONSTANT)
    Q_PROPERTY(AdvancedPageViewModel *advancedPage READ advancedPage CONSTANT)
    Q_PROPERTY(AudioSubtitlesPageViewModel *audioSubtitlesPage READ audioSubtitlesPage CONSTANT)
    Q_PROPERTY(AppearancePageViewModel *appearancePage READ appearancePage CONSTANT)
    Q_PROPERTY(AboutPageViewModel *aboutPage READ aboutPage CONSTANT)

public:
    // The tag of the window's log entries, its pages' included.
    static inline const QString kLogTag = QStringLiteral("Settings");

    // Controller, language bridge and timers must outlive the view model; `close` takes the window down.
    SettingsWindowViewModel(PlayerController &controller, PlaybackSettingsDialogInputs inputs,
                            SettingsWindowOpeners openers, std::function<void()> close, L10nBridge &l10n,
                            PlaybackTimerSource &timers, QObject *parent = nullptr);
    ~SettingsWindowViewModel() override;

    SettingsSection activeSection() const { return m_activeSection; }
    int activeSectionIndex() const { return static_cast<int>(m_activeSection); }
    QString activePageKey() const;
    QVariantList sections() const { return m_sections; }
    QVariantMap texts() const { return m_texts; }
    QVariantMap layout() const;
    const SettingsWindowGeometry &geometry() const { return m_geometry; }
    NoticeService *notices() const { return m_notices; }
    SourcesPageViewModel *sourcesPage() const { return m_sourcesPage; }
    PlaybackPageViewModel *playbackPage() const { return m_playbackPage; }
    AdvancedPageViewModel *advancedPage() const { return m_advancedPage; }
    AudioSubtitlesPageViewModel *audioSubtitlesPage() const { return m_audioSubtitlesPage; }
    AppearancePageViewModel *appearancePage() const { return m_appearancePage; }
    AboutPageViewModel *aboutPage() const { return m_aboutPage; }

    // The application window's logical size and the text scale, from the view.
    Q_INVOKABLE void setWindowSize(double width, double height);
    Q_INVOKABLE void setTextScale(double scale);
    Q_INVOKABLE bool isDropdownStacked(double availableWidth) const;
    Q_INVOKABLE void selectSection(int index);
    // The close button and Done.
    Q_INVOKABLE void close();
    // The popup went away, whichever way; nothing the pages await changes the window after this.
    Q_INVOKABLE void dialogClosed();

    // --- What the pages use. ---
    PlayerController &controller() const { return m_controller; }
    const PlaybackSettingsDialogInputs &inputs() const { return m_inputs; }
    const SettingsWindowOpeners &openers() const { return m_openers; }
    const AppLocalizations &l10n() const;
    bool isOpen() const { return m_open; }
    const std::optional<QString> &busySourceId() const { return m_busySourceId; }
    // Ignored once the window is closed.
    void setBusySourceId(std::optional<QString> sourceId);
    void showNotice(QString text, std::chrono::milliseconds duration);
    // Awaits the controller's update; its failure reaches the caller.
    QCoro::Task<> updatePrefs(PlaybackPreferences preferences);
    // Starts a page action through the catch-all: a failure is logged redacted and, for actions that save
    // settings, shown as the failure notice while the window is open.
    void runAction(QCoro::Task<> task, const QString &what, bool savesSettings);
    // Closes the window, then calls `callback`, so the dialog it opens shows over the home screen.
    void closeThen(const std::function<void()> &callback);

signals:
    void activeSectionChanged();
    void sectionsChanged();
    void textsChanged();
    void layoutChanged();
    void busySourceIdChanged();

private:
    void _scheduleRecompute();
    void _recompute();
    void _buildTexts();
    void _buildSections();

    PlayerController &m_controller;
    PlaybackSettingsDialogInputs m_inputs;
    SettingsWindowOpeners m_openers;
    std::function<void()> m_close;
    QPointer<L10nBridge> m_l10n;
    NoticeService *m_notices = nullptr;
    SourcesPageViewModel *m_sourcesPage = nullptr;
    PlaybackPageViewModel *m_playbackPage = nullptr;
    AdvancedPageViewModel *m_advancedPage = nullptr;
    AudioSubtitlesPageViewModel *m_audioSubtitlesPage = nullptr;
    AppearancePageViewModel *m_appearancePage = nullptr;
    AboutPageViewModel *m_aboutPage = nullptr;

    SettingsSection m_activeSection;
    std::optional<QString> m_busySourceId;
    bool m_open = true;
    bool m_recomputePosted = false;
    double m_windowWidth = 1280;
    double m_windowHeight = 800;
    double m_textScale = 1.0;
    SettingsWindowGeometry m_geometry;
    QVariantList m_sections;
    QVariantMap m_texts;
};

} // namespace nimbral
