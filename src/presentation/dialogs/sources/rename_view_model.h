#pragma once

#include "presentation/dialogs/dialog_inputs.h"

#include <QObject>
#include <QPointer>
#include <QString>
#include <QVariant>
#include <QVariantMap>
#include <QtQmlIntegration>
#include <functional>
#include <memory>
#include <optional>

namespace nimbral {

class L10nBridge;
class SafeLogger;

// The rename form, idle or saving. A valid name is sent trimmed; true closes the dialog with true, false or
// a failure of the rename makes it usable again with "Could not rename playlist.". UI thread only.
class RenameViewModel : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("The dialog's opener builds its view model.")
    Q_PROPERTY(QVariantMap texts READ texts NOTIFY textsChanged)
    Q_PROPERTY(QString name READ name NOTIFY nameChanged)
    Q_PROPERTY(QString error READ error NOTIFY stateChanged)
    Q_PROPERTY(bool saving READ isSaving NOTIFY stateChanged)

public:
    // The language bridge and the logger must outlive the view model.
    RenameViewModel(RenamePlaylistDialogInputs inputs, std::function<void(QVariant)> close, L10nBridge &l10n,
                    SafeLogger &logger, QObject *parent = nullptr);
    ~RenameViewModel() override;

    QVariantMap texts() const { return m_texts; }
    const QString &name() const { return m_name; }
    // Through the phrase table of the language in use.
    QString error() const;
    bool isSaving() const { return m_saving; }

    // Typing clears the error.
    Q_INVOKABLE void setName(const QString &text);
    // Save and Enter; nothing while saving.
    Q_INVOKABLE void submit();
    // Cancel: nothing while saving.
    Q_INVOKABLE void cancel();
    // The Close icon, also while saving.
    Q_INVOKABLE void close();

signals:
    void textsChanged();
    void nameChanged();
    void stateChanged();

private:
    QCoro::Task<> _rename(QString name);
    void _buildTexts();
    void _finish(bool result);

    RenamePlaylistDialogInputs m_inputs;
    std::function<void(QVariant)> m_close;
    QPointer<L10nBridge> m_l10n;
    SafeLogger &m_logger;
    QVariantMap m_texts;
    QString m_name;
    std::optional<QString> m_error;
    bool m_saving = false;
    bool m_closed = false;
    std::shared_ptr<bool> m_alive = std::make_shared<bool>(true);
};

} // namespace nimbral
