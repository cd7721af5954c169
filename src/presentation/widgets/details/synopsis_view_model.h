#pragma once

#include "presentation/widgets/details/synopsis_state.h"

#include <QObject>
#include <QtQmlIntegration>
#include <functional>

namespace nimbral {

class L10nBridge;

// The synopsis block of the details hero: its inputs, the one expanded flag it keeps between rebuilds, and
// the retry it forwards. A different plot collapses it again. UI thread only.
class SynopsisViewModel : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("The details hero builds its synopsis view model.")
    Q_PROPERTY(nimbral::SynopsisState state READ state NOTIFY stateChanged)

public:
    explicit SynopsisViewModel(L10nBridge &l10n, QObject *parent = nullptr);

    const SynopsisState &state() const { return m_state; }

    // An empty retry action leaves the retry button disabled.
    void setInputs(std::optional<QString> text, bool isLoading, std::optional<QString> errorText,
                   std::function<void()> onRetry);

    Q_INVOKABLE void toggle();
    Q_INVOKABLE void retry();

signals:
    void stateChanged();

private:
    void _recompute();

    L10nBridge &m_l10n;
    SynopsisInputs m_inputs;
    std::function<void()> m_onRetry;
    bool _expanded = false;
    SynopsisState m_state;
};

} // namespace nimbral
