#pragma once

#include "domain/models/import_phase.h"
#include "presentation/dialogs/dialog_inputs.h"
#include "presentation/dialogs/import/import_form_view_model.h"

#include <QString>
#include <QStringList>
#include <QVariant>
#include <functional>
#include <memory>
#include <optional>

namespace nimbral {

class FileDialogService;

// The M3U import form: a playlist from an address (with the Xtream account recognised while typing) or from
// a local file, an optional guide, and the remember choice. One import at a time, numbered: a cancelled
// import's answer and anything of a replaced one are dropped. After a failed Xtream sign-in the error card
// offers the same address as a plain playlist. Closing goes through the opener's `close` (true after an
// import, false when closed while idle or switched to the sign-in dialog); a close by the host deletes the
// view model and leaves a running import alone. UI thread only.
class PlaylistImportViewModel : public ImportFormViewModel {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("The dialog's opener builds its view model.")
    Q_PROPERTY(QString playlistName READ playlistName NOTIFY fieldsChanged)
    Q_PROPERTY(QString url READ url NOTIFY fieldsChanged)
    Q_PROPERTY(QString filePath READ filePath NOTIFY fieldsChanged)
    Q_PROPERTY(QString xmltvUrl READ xmltvUrl NOTIFY fieldsChanged)
    Q_PROPERTY(bool rememberOnDevice READ rememberOnDevice NOTIFY choicesChanged)
    Q_PROPERTY(bool obscureXmltvUrl READ obscureXmltvUrl NOTIFY choicesChanged)
    Q_PROPERTY(QString xmltvToggleTooltip READ xmltvToggleTooltip NOTIFY choicesChanged)
    Q_PROPERTY(bool xtreamDetected READ xtreamDetected NOTIFY stateChanged)
    Q_PROPERTY(bool busy READ busy NOTIFY stateChanged)
    Q_PROPERTY(bool importingUrl READ importingUrl NOTIFY stateChanged)
    Q_PROPERTY(bool importingFile READ importingFileNow NOTIFY stateChanged)
    Q_PROPERTY(int phase READ phaseIndex NOTIFY stateChanged)
    Q_PROPERTY(QString phaseDetail READ phaseDetail NOTIFY stateChanged)
    Q_PROPERTY(QVariantMap stepper READ stepper NOTIFY stateChanged)
    Q_PROPERTY(QString loadLabel READ loadLabel NOTIFY stateChanged)
    Q_PROPERTY(QString importLabel READ importLabel NOTIFY stateChanged)
    Q_PROPERTY(QString playlistNameError READ playlistNameError NOTIFY stateChanged)
    Q_PROPERTY(QString urlError READ urlError NOTIFY stateChanged)
    Q_PROPERTY(QString filePathError READ filePathError NOTIFY stateChanged)
    Q_PROPERTY(bool showErrorCard READ showErrorCard NOTIFY stateChanged)
    Q_PROPERTY(QString errorTitle READ errorTitle NOTIFY stateChanged)
    Q_PROPERTY(QString errorMessage READ errorMessage NOTIFY stateChanged)
    Q_PROPERTY(bool offerM3uFallback READ offerM3uFallback NOTIFY stateChanged)

public:
    static QString filePickerTitle() { return QStringLiteral("Select M3U / M3U8 Playlist File"); }
    static QStringList filePickerExtensions() {
        return {QStringLiteral("m3u"), QStringLiteral("m3u8"), QStringLiteral("txt")};
    }

    // The language bridge must outlive the view model.
    PlaylistImportViewModel(PlaylistImportDialogInputs inputs, std::function<void(QVariant)> close,
                            std::shared_ptr<FileDialogService> fileDialogs, L10nBridge &l10n,
                            QObject *parent = nullptr);

    const QString &playlistName() const { return m_playlistName; }
    const QString &url() const { return m_url; }
    const QString &filePath() const { return m_filePath; }
    const QString &xmltvUrl() const { return m_xmltvUrl; }
    bool rememberOnDevice() const { return m_rememberOnDevice; }
    bool obscureXmltvUrl() const { return m_obscureXmltvUrl; }
    QString xmltvToggleTooltip() const;
    bool xtreamDetected() const { return m_xtreamDetected; }
    bool busy() const { return m_busy; }
    bool importingUrl() const { return m_busy && !m_importingFile; }
    bool importingFileNow() const { return m_busy && m_importingFile; }
    ImportPhase phase() const { return m_phase; }
    int phaseIndex() const { return static_cast<int>(m_phase); }
    QString phaseDetail() const { return _shown(m_phaseDetail); }
    QVariantMap stepper() const { return _stepperValues(m_phase, m_phaseDetail); }
    QString loadLabel() const;
    QString importLabel() const;
    QString playlistNameError() const { return _shown(m_playlistNameError); }
    QString urlError() const { return _shown(m_urlError); }
    QString filePathError() const { return _shown(m_filePathError); }
    bool showErrorCard() const { return !m_busy && m_errorMessage.has_value(); }
    QString errorTitle() const;
    QString errorMessage() const { return _shown(m_errorMessage); }
    bool offerM3uFallback() const { return m_offerM3uFallback; }

    // Typing: the name and path clear their own error and the card; the address also recomputes the badge.
    // The guide field has no checks.
    Q_INVOKABLE void setPlaylistName(const QString &text);
    Q_INVOKABLE void setUrl(const QString &text);
    Q_INVOKABLE void setFilePath(const QString &text);
    Q_INVOKABLE void setXmltvUrl(const QString &text);
    Q_INVOKABLE void toggleRemember();
    Q_INVOKABLE void toggleObscureXmltvUrl();
    // Load URL and Enter in the address field (with detection); the standard-M3U button without.
    Q_INVOKABLE void submitRemoteUrl(bool allowXtreamAutoDetect = true);
    Q_INVOKABLE void submitLocalFile();
    // The card's Retry: the kind of the last import.
    Q_INVOKABLE void retry();
    // Browse: fills the path, imports nothing. Nothing while busy.
    Q_INVOKABLE void pickFile();
    // The Close icon and the progress panel's Cancel.
    Q_INVOKABLE void close();
    // The link to the sign-in dialog: closes with false, then opens it.
    Q_INVOKABLE void switchToXtream();

private:
    using Submit = std::function<QCoro::Task<bool>(ImportProgress progress)>;

    QVariantMap _textsFor(const AppLocalizations &l10n) const override;
    // The trimmed name, or none with the name's error set.
    std::optional<QString> _validatePlaylistNameOrSetError();
    void _start(bool fromFile, const QString &detail, Submit submit);
    QCoro::Task<> _pickFile();
    void _onProgress(int request, ImportPhase phase, const QString &detail);
    void _onAnswer(int request, bool detected, bool imported);
    std::optional<QString> _trimmedXmltvUrl() const;

    PlaylistImportDialogInputs m_inputs;
    std::shared_ptr<FileDialogService> m_fileDialogs;
    QString m_playlistName;
    QString m_url;
    QString m_filePath;
    QString m_xmltvUrl;
    bool m_rememberOnDevice = true;
    bool m_obscureXmltvUrl = false;
    bool m_busy = false;
    bool m_importingFile = false;
    bool m_xtreamDetected = false;
    bool m_offerM3uFallback = false;
    int m_request = 0;
    ImportPhase m_phase = ImportPhase::idle;
    QString m_phaseDetail;
    std::optional<QString> m_playlistNameError;
    std::optional<QString> m_urlError;
    std::optional<QString> m_filePathError;
    std::optional<QString> m_errorTitle;
    std::optional<QString> m_errorMessage;
};

} // namespace nimbral
