#pragma once

#include <QCoro/QCoroTask>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QVariantMap>
#include <QtQmlIntegration>
#include <functional>
#include <memory>
#include <optional>

namespace nimbral {

class FileDialogService;
class L10nBridge;
class PlayerController;

// The guide source form of the active source: an address or local file, saved or cleared through the
// controller, after which the dialog closes. The field starts from the effective address, read once. While
// the controller works every control is off; a failure of its save brings the form back with the failure's
// redacted text. The detected banner and Clear follow the controller at each change of the form. UI thread
// only.
class XmltvConfigViewModel : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("The dialog's opener builds its view model.")
    Q_PROPERTY(QVariantMap texts READ texts NOTIFY textsChanged)
    Q_PROPERTY(QString url READ url NOTIFY urlChanged)
    Q_PROPERTY(bool obscured READ isObscured NOTIFY stateChanged)
    Q_PROPERTY(QString eyeTooltip READ eyeTooltip NOTIFY stateChanged)
    Q_PROPERTY(bool saving READ isSaving NOTIFY stateChanged)
    Q_PROPERTY(QString error READ error NOTIFY stateChanged)
    Q_PROPERTY(QString detectedBanner READ detectedBanner NOTIFY stateChanged)
    Q_PROPERTY(bool canClear READ canClear NOTIFY stateChanged)

public:
    static QString invalidAddressMessage() {
        return QStringLiteral("Enter a valid HTTP/HTTPS XMLTV URL or select a local .xml / .xml.gz file.");
    }
    static QString pickerTitle() { return QStringLiteral("Select XMLTV Guide File (.xml or .xml.gz)"); }

    // The controller and the language bridge must outlive the view model.
    XmltvConfigViewModel(PlayerController &controller, std::function<void()> close,
                         std::shared_ptr<FileDialogService> fileDialogs, L10nBridge &l10n, QObject *parent = nullptr);
    ~XmltvConfigViewModel() override;

    QVariantMap texts() const { return m_texts; }
    const QString &url() const { return m_url; }
    bool isObscured() const { return m_obscured; }
    QString eyeTooltip() const;
    bool isSaving() const { return m_saving; }
    QString error() const;
    // Empty unless the loaded playlist names a guide address that the source would accept.
    QString detectedBanner() const;
    bool canClear() const;

    // Changes the text only: no check, and the error stays.
    Q_INVOKABLE void setUrl(const QString &text);
    Q_INVOKABLE void toggleObscured();
    Q_INVOKABLE void save();
    Q_INVOKABLE void clear();
    Q_INVOKABLE void browse();
    Q_INVOKABLE void close();

signals:
    void textsChanged();
    void urlChanged();
    void stateChanged();

private:
    void _buildTexts();
    void _startConfiguring(std::optional<QString> address);
    QCoro::Task<> _configure(std::optional<QString> address);
    QCoro::Task<> _pickFile();

    PlayerController &m_controller;
    std::function<void()> m_close;
    std::shared_ptr<FileDialogService> m_fileDialogs;
    QPointer<L10nBridge> m_l10n;
    QVariantMap m_texts;
    QString m_url;
    bool m_obscured = false;
    bool m_saving = false;
    // English; shown through the phrase table. A failure's text is shown as it is.
    std::optional<QString> m_error;
    bool m_errorIsFailure = false;
    bool m_closed = false;
    std::shared_ptr<bool> m_alive = std::make_shared<bool>(true);
};

} // namespace nimbral
