#pragma once

#include "application/services/import_progress.h"
#include "presentation/dialogs/import/import_progress_relay.h"

#include <QCoro/QCoroTask>
#include <QObject>
#include <QString>
#include <QVariant>
#include <QVariantMap>
#include <QtQmlIntegration>
#include <exception>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

namespace nimbral {

class AppLocalizations;
class L10nBridge;

// What the sign-in and import forms share: their texts in the interface language, the English field and card
// texts shown through the phrase table, the requests they send with their progress, and the close through the
// opener. A request's progress and answer reach the form only while it exists; a form deleted by its host
// leaves its requests running. UI thread only.
class ImportFormViewModel : public QObject {
    Q_OBJECT
    QML_ANONYMOUS
    Q_PROPERTY(QVariantMap texts READ texts NOTIFY textsChanged)

public:
    ~ImportFormViewModel() override;

    QVariantMap texts() const { return m_texts; }

signals:
    void textsChanged();
    void fieldsChanged();
    void choicesChanged();
    void stateChanged();

protected:
    // The language bridge must outlive the form. Call _followLanguage() once the derived form is built.
    ImportFormViewModel(std::function<void(QVariant)> close, L10nBridge &l10n, QObject *parent);

    // The texts of the language in use; rebuilt, with everything shown, whenever it changes.
    virtual QVariantMap _textsFor(const AppLocalizations &l10n) const = 0;
    void _followLanguage();
    // The catalogue in use; null once the bridge is gone.
    const AppLocalizations *_catalogue() const;
    // An English field or card text as shown: through the phrase table; empty for none.
    QString _shown(const std::optional<QString> &english) const;
    QString _text(const QString &key) const { return m_texts.value(key).toString(); }
    // What the compact phase stepper shows for a phase and its English detail.
    QVariantMap _stepperValues(ImportPhase phase, const QString &detail) const;

    // Sends one request; its progress goes to `onProgress`, its answer (a default one when it throws) to
    // `onAnswer`, both only while the form exists.
    template <typename Answer>
    QCoro::Task<> _runRequest(std::function<QCoro::Task<Answer>(ImportProgress progress)> send,
                              std::function<void(ImportPhase, const QString &)> onProgress,
                              std::function<void(const Answer &)> onAnswer) {
        const std::weak_ptr<bool> alive = m_alive;
        ImportFormViewModel *const self = this;
        const int relay = import_progress_relay::registerSink(std::move(onProgress));
        m_relays.push_back(relay);
        Answer answer{};
        std::exception_ptr failure;
        try {
            answer = co_await send(import_progress_relay::forwarderTo(relay));
        } catch (...) {
            failure = std::current_exception();
        }
        if (!alive.expired()) {
            self->_releaseRelay(relay);
            onAnswer(answer);
        }
        if (failure) std::rethrow_exception(failure);
    }

    // Expires with the form: what a wait resumes checks it first.
    std::weak_ptr<bool> _liveness() const { return m_alive; }
    // Closes through the opener, once.
    void _close(bool result);
    bool _isClosed() const { return m_closed; }

private:
    void _releaseRelay(int relay);

    std::shared_ptr<bool> m_alive = std::make_shared<bool>(true);
    std::function<void(QVariant)> m_close;
    L10nBridge *m_l10n;
    QVariantMap m_texts;
    std::vector<int> m_relays;
    bool m_closed = false;
};

} // namespace nimbral
