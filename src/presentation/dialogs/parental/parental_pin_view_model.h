#pragma once

#include "presentation/dialogs/dialog_inputs.h"
#include "presentation/dialogs/parental/parental_pin_texts.h"

#include <QCoro/QCoroTask>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QVariant>
#include <QVariantMap>
#include <QtQmlIntegration>
#include <functional>

namespace nimbral {

class L10nBridge;
class PlayerController;

// The parental PIN dialog in one of its four modes: three digit-only fields, one show/hide flag, the error
// strip and the submit step. It only checks the input; the controller decides about the stored PIN. The
// typed PINs go to the controller and nowhere else. UI thread only.
class ParentalPinViewModel : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("The PIN dialog's opener builds its view model.")
    Q_PROPERTY(QVariantMap texts READ texts NOTIFY textsChanged)
    Q_PROPERTY(int mode READ modeIndex CONSTANT)
    Q_PROPERTY(bool showsCurrent READ showsCurrent CONSTANT)
    Q_PROPERTY(bool showsNew READ showsNew CONSTANT)
    Q_PROPERTY(QString currentPin READ currentPin NOTIFY fieldsChanged)
    Q_PROPERTY(QString newPin READ newPin NOTIFY fieldsChanged)
    Q_PROPERTY(QString confirmPin READ confirmPin NOTIFY fieldsChanged)
    Q_PROPERTY(bool obscured READ obscured NOTIFY obscuredChanged)
    Q_PROPERTY(QString error READ error NOTIFY errorChanged)
    Q_PROPERTY(bool submitting READ submitting NOTIFY submittingChanged)

public:
    enum Field { CurrentField, NewField, ConfirmField };
    Q_ENUM(Field)

    static constexpr int kMaxDigits = 8;
    // ASCII digits only, at most eight.
    static QString filterPin(const QString &text);

    // Controller and language bridge must outlive the view model; `close` takes the dialog down with a result.
    ParentalPinViewModel(PlayerController &controller, ParentalPinDialogInputs inputs,
                         std::function<void(QVariant)> close, L10nBridge &l10n, QObject *parent = nullptr);
    ~ParentalPinViewModel() override;

    QVariantMap texts() const { return m_texts; }
    ParentalPinDialogMode mode() const { return m_inputs.mode; }
    int modeIndex() const { return static_cast<int>(m_inputs.mode); }
    bool showsCurrent() const { return m_inputs.mode != ParentalPinDialogMode::setup; }
    bool showsNew() const {
        return m_inputs.mode == ParentalPinDialogMode::setup || m_inputs.mode == ParentalPinDialogMode::change;
    }
    const QString &currentPin() const { return m_currentPin; }
    const QString &newPin() const { return m_newPin; }
    const QString &confirmPin() const { return m_confirmPin; }
    bool obscured() const { return m_obscured; }
    const QString &error() const { return m_error; }
    bool submitting() const { return m_submitting; }

    // Each edit and paste; the field's text after filtering.
    Q_INVOKABLE QString setField(int field, const QString &text);
    Q_INVOKABLE void toggleObscured();
    // Enter in a field: submits only where that field submits.
    Q_INVOKABLE void submitFromField(int field);
    Q_INVOKABLE void submit();
    // Cancel and the close button.
    Q_INVOKABLE void cancel();
    // The popup went away, whichever way: the typed PINs are dropped.
    Q_INVOKABLE void dialogClosed();

    QCoro::Task<> submitAndWait();

signals:
    void textsChanged();
    void fieldsChanged();
    void obscuredChanged();
    void errorChanged();
    void submittingChanged();

private:
    void _buildTexts();
    void _setError(QString error);
    void _setSubmitting(bool submitting);
    void _close(bool result);
    void _clearFields();
    struct Outcome {
        bool succeeded = false;
        std::optional<ParentalPinError> error;
    };
    // The mode's checks in order, then the controller's operation.
    QCoro::Task<Outcome> _runMode(QString current, QString fresh, QString confirm);

    PlayerController &m_controller;
    ParentalPinDialogInputs m_inputs;
    std::function<void(QVariant)> m_close;
    QPointer<L10nBridge> m_l10n;
    QVariantMap m_texts;
    QString m_currentPin;
    QString m_newPin;
    QString m_confirmPin;
    bool m_obscured = true;
    QString m_error;
    bool m_submitting = false;
    bool m_shown = true;
};

} // namespace nimbral
