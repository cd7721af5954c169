#pragma once

#include "domain/models/import_phase.h"
#include "presentation/dialogs/dialog_inputs.h"
#include "presentation/dialogs/import/import_form_view_model.h"

#include <QString>
#include <QVariant>
#include <functional>
#include <optional>

namespace nimbral {

// The Xtream sign-in form: four fields checked at once, the stream format and remember choice, one connect
// request at a time with its phases, and a cancel that keeps the dialog open. Each request has a number, so
// the progress and result of a request that a newer one replaced change nothing. Closing goes through the
// opener's `close` (true after a connection, false when closed while idle); a close by the host deletes
// the view model and leaves a running request alone. UI thread only.
class XtreamLoginViewModel : public ImportFormViewModel {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("The dialog's opener builds its view model.")
    Q_PROPERTY(QString playlistName READ playlistName NOTIFY fieldsChanged)
    Q_PROPERTY(QString serverUrl READ serverUrl NOTIFY fieldsChanged)
    Q_PROPERTY(QString username READ username NOTIFY fieldsChanged)
    Q_PROPERTY(QString password READ password NOTIFY fieldsChanged)
    Q_PROPERTY(bool hlsSelected READ hlsSelected NOTIFY choicesChanged)
    Q_PROPERTY(bool rememberOnDevice READ rememberOnDevice NOTIFY choicesChanged)
    Q_PROPERTY(bool obscurePassword READ obscurePassword NOTIFY choicesChanged)
    Q_PROPERTY(QString passwordToggleTooltip READ passwordToggleTooltip NOTIFY choicesChanged)
    Q_PROPERTY(bool busy READ busy NOTIFY stateChanged)
    Q_PROPERTY(int phase READ phaseIndex NOTIFY stateChanged)
    Q_PROPERTY(QString phaseDetail READ phaseDetail NOTIFY stateChanged)
    Q_PROPERTY(QVariantMap stepper READ stepper NOTIFY stateChanged)
    Q_PROPERTY(QString connectLabel READ connectLabel NOTIFY stateChanged)
    Q_PROPERTY(QString cancelLabel READ cancelLabel NOTIFY stateChanged)
    Q_PROPERTY(QString playlistNameError READ playlistNameError NOTIFY stateChanged)
    Q_PROPERTY(QString serverUrlError READ serverUrlError NOTIFY stateChanged)
    Q_PROPERTY(QString usernameError READ usernameError NOTIFY stateChanged)
    Q_PROPERTY(QString passwordError READ passwordError NOTIFY stateChanged)
    Q_PROPERTY(bool showErrorCard READ showErrorCard NOTIFY stateChanged)
    Q_PROPERTY(QString errorTitle READ errorTitle NOTIFY stateChanged)
    Q_PROPERTY(QString errorMessage READ errorMessage NOTIFY stateChanged)

public:
    // The language bridge must outlive the view model.
    XtreamLoginViewModel(XtreamLoginDialogInputs inputs, std::function<void(QVariant)> close, L10nBridge &l10n,
                         QObject *parent = nullptr);

    const QString &playlistName() const { return m_playlistName; }
    const QString &serverUrl() const { return m_serverUrl; }
    const QString &username() const { return m_username; }
    const QString &password() const { return m_password; }
    bool hlsSelected() const { return m_format == XtreamStreamFormat::hls; }
    bool rememberOnDevice() const { return m_rememberOnDevice; }
    bool obscurePassword() const { return m_obscurePassword; }
    QString passwordToggleTooltip() const;
    bool busy() const { return m_busy; }
    ImportPhase phase() const { return m_phase; }
    int phaseIndex() const { return static_cast<int>(m_phase); }
    // The detail line and the errors in the interface language.
    QString phaseDetail() const { return _shown(m_phaseDetail); }
    QVariantMap stepper() const { return _stepperValues(m_phase, m_phaseDetail); }
    QString connectLabel() const;
    QString cancelLabel() const;
    QString playlistNameError() const { return _shown(m_playlistNameError); }
    QString serverUrlError() const { return _shown(m_serverUrlError); }
    QString usernameError() const { return _shown(m_usernameError); }
    QString passwordError() const { return _shown(m_passwordError); }
    bool showErrorCard() const { return !m_busy && m_errorMessage.has_value(); }
    QString errorTitle() const;
    QString errorMessage() const { return _shown(m_errorMessage); }

    // Typing: each clears its own field's error and the error card.
    Q_INVOKABLE void setPlaylistName(const QString &text);
    Q_INVOKABLE void setServerUrl(const QString &text);
    Q_INVOKABLE void setUsername(const QString &text);
    Q_INVOKABLE void setPassword(const QString &text);
    // Nothing while busy.
    Q_INVOKABLE void selectFormat(bool hls);
    Q_INVOKABLE void toggleRemember();
    // Usable while busy.
    Q_INVOKABLE void toggleObscurePassword();
    // Connect, Retry and Enter: nothing while busy.
    Q_INVOKABLE void submit();
    // Close and Cancel: cancels a running request and stays open; closes with false when idle.
    Q_INVOKABLE void cancel();

private:
    QVariantMap _textsFor(const AppLocalizations &l10n) const override;
    void _onProgress(int request, ImportPhase phase, const QString &detail);
    void _onResult(int request, const XtreamConnectResult &result);
    void _typed(QString &field, const QString &text, std::optional<QString> &error);

    XtreamLoginDialogInputs m_inputs;
    QString m_playlistName;
    QString m_serverUrl;
    QString m_username;
    QString m_password;
    XtreamStreamFormat m_format = XtreamStreamFormat::mpegTs;
    bool m_rememberOnDevice = true;
    bool m_obscurePassword = true;
    bool m_busy = false;
    int m_request = 0;
    ImportPhase m_phase = ImportPhase::idle;
    QString m_phaseDetail;
    std::optional<QString> m_playlistNameError;
    std::optional<QString> m_serverUrlError;
    std::optional<QString> m_usernameError;
    std::optional<QString> m_passwordError;
    std::optional<QString> m_errorTitle;
    std::optional<QString> m_errorMessage;
};

} // namespace nimbral
