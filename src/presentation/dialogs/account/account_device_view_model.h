#pragma once

#include <QCoro/QCoroTask>
#include <QObject>
#include <QString>
#include <QUrl>
#include <QtQmlIntegration>
#include <functional>
#include <memory>

namespace nimbral {

class ClipboardService;
class PlayerController;

// The companion link as the account and device dialog shows it: every value is read again from the
// controller at each of its notifications. The dialog's own state is the portal field's text, whether its
// editor is shown, and the last copy confirmation. Operations it starts run on in the controller after the
// dialog has closed. Its texts are English in every interface language. UI thread only.
class AccountDeviceViewModel : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("The dialog's opener builds its view model.")
    Q_PROPERTY(QString deviceId READ deviceId NOTIFY changed)
    Q_PROPERTY(QString pairingStatus READ pairingStatus NOTIFY changed)
    Q_PROPERTY(bool isLinked READ isLinked NOTIFY changed)
    Q_PROPERTY(QString syncedPlaylists READ syncedPlaylists NOTIFY changed)
    Q_PROPERTY(QString runningBuild READ runningBuild CONSTANT)
    Q_PROPERTY(bool isSyncing READ isSyncing NOTIFY changed)
    Q_PROPERTY(QString reloadLabel READ reloadLabel NOTIFY changed)
    Q_PROPERTY(QString portalToggleLabel READ portalToggleLabel NOTIFY changed)
    Q_PROPERTY(bool portalEditorOpen READ portalEditorOpen NOTIFY changed)
    Q_PROPERTY(QString portalUrl READ portalUrl WRITE setPortalUrl NOTIFY portalUrlChanged)
    Q_PROPERTY(QString syncMessage READ syncMessage NOTIFY changed)
    Q_PROPERTY(QString syncError READ syncError NOTIFY changed)
    Q_PROPERTY(QString pairingError READ pairingError NOTIFY changed)
    Q_PROPERTY(bool intentSelected READ intentSelected NOTIFY changed)
    Q_PROPERTY(bool showsGenerateButton READ showsGenerateButton NOTIFY changed)
    Q_PROPERTY(bool generateBusy READ generateBusy NOTIFY changed)
    Q_PROPERTY(bool newCodeEnabled READ newCodeEnabled NOTIFY changed)
    Q_PROPERTY(QString qrTargetUrl READ qrTargetUrl NOTIFY changed)
    Q_PROPERTY(QString confirmationCode READ confirmationCode NOTIFY changed)
    Q_PROPERTY(QString statusMessage READ statusMessage NOTIFY changed)

public:
    // Opens an http or https address in the default browser; the result is not used.
    using BrowserOpener = std::function<QCoro::Task<bool>(QUrl)>;

    // `close` ends the dialog and is called at most once. The controller must outlive the view model.
    AccountDeviceViewModel(PlayerController &controller, QString initialIntent,
                           std::shared_ptr<ClipboardService> clipboard, BrowserOpener openInBrowser,
                           std::function<void()> close, QObject *parent = nullptr);

    QString deviceId() const;
    QString pairingStatus() const;
    bool isLinked() const;
    QString syncedPlaylists() const;
    static QString runningBuild();
    bool isSyncing() const;
    QString reloadLabel() const;
    QString portalToggleLabel() const;
    bool portalEditorOpen() const { return m_portalEditorOpen; }
    QString portalUrl() const { return m_portalUrl; }
    void setPortalUrl(const QString &text);
    QString syncMessage() const;
    QString syncError() const;
    QString pairingError() const;
    bool intentSelected() const;
    // No session of the selected intent: the generate button in place of the pairing block.
    bool showsGenerateButton() const;
    // The generate button's spinner, which also disables it.
    bool generateBusy() const;
    bool newCodeEnabled() const;
    QString qrTargetUrl() const;
    QString confirmationCode() const;
    QString statusMessage() const { return m_statusMessage; }
    bool isOpen() const { return m_open; }

    // After the first frame: the opening sequence, once.
    Q_INVOKABLE void shown();
    Q_INVOKABLE void reload();
    Q_INVOKABLE void togglePortalEditor();
    Q_INVOKABLE void saveAndConnect();
    Q_INVOKABLE void copyDeviceId();
    Q_INVOKABLE void copyPairingCode();
    Q_INVOKABLE void openPairingLink();
    // The chip: selects the intent and asks for a session.
    Q_INVOKABLE void chooseIntent();
    // The generate button and "New Code".
    Q_INVOKABLE void requestSession();
    // The close button.
    Q_INVOKABLE void dismiss();
    // The dialog has gone, in whatever way.
    Q_INVOKABLE void closed();

    // The awaitable forms of the above.
    QCoro::Task<> initialize();
    QCoro::Task<> submitPortalUrl();
    QCoro::Task<> openInBrowser(QString address);

signals:
    void changed();
    void portalUrlChanged();

private:
    void _copy(const QString &text, const QString &label);
    void _start(QCoro::Task<> task, const QString &what);
    bool _isGone(const std::weak_ptr<bool> &alive) const;

    PlayerController &m_controller;
    std::shared_ptr<ClipboardService> m_clipboard;
    BrowserOpener m_openInBrowser;
    std::function<void()> m_close;
    std::shared_ptr<bool> m_alive = std::make_shared<bool>(true);
    QString m_selectedIntent;
    QString m_portalUrl;
    QString m_statusMessage;
    bool m_portalEditorOpen = false;
    bool m_open = true;
    bool m_initializeStarted = false;
};

} // namespace nimbral
