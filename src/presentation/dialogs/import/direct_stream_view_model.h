#pragma once

#include "presentation/dialogs/dialog_inputs.h"

#include <QObject>
#include <QPointer>
#include <QString>
#include <QVariantMap>
#include <QtQmlIntegration>
#include <functional>
#include <optional>

namespace nimbral {

class L10nBridge;

// The direct stream form: an address and an optional title. A valid address closes the dialog first and
// then hands the stream to the opener, which plays it without waiting; an invalid one stays with its error.
// UI thread only.
class DirectStreamViewModel : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("The dialog's opener builds its view model.")
    Q_PROPERTY(QVariantMap texts READ texts NOTIFY textsChanged)
    Q_PROPERTY(QString url READ url NOTIFY fieldsChanged)
    Q_PROPERTY(QString title READ title NOTIFY fieldsChanged)
    Q_PROPERTY(QString urlError READ urlError NOTIFY urlErrorChanged)

public:
    static QString group() { return QStringLiteral("Direct Stream Test"); }

    // The language bridge must outlive the view model.
    DirectStreamViewModel(DirectStreamDialogInputs inputs, std::function<void()> close, L10nBridge &l10n,
                          QObject *parent = nullptr);

    QVariantMap texts() const { return m_texts; }
    const QString &url() const { return m_url; }
    const QString &title() const { return m_title; }
    // In English in every language: the phrase table has none of the address messages.
    QString urlError() const { return m_urlError.value_or(QString()); }

    Q_INVOKABLE void setUrl(const QString &text);
    Q_INVOKABLE void setTitle(const QString &text);
    // Play Stream and Enter in either field.
    Q_INVOKABLE void submit();
    // The Close icon.
    Q_INVOKABLE void close();

signals:
    void textsChanged();
    void fieldsChanged();
    void urlErrorChanged();

private:
    void _buildTexts();

    DirectStreamDialogInputs m_inputs;
    std::function<void()> m_close;
    QPointer<L10nBridge> m_l10n;
    QVariantMap m_texts;
    QString m_url;
    QString m_title;
    std::optional<QString> m_urlError;
    bool m_closed = false;
};

} // namespace nimbral
