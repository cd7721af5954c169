#pragma once

#include "presentation/widgets/details/details_hero_layout.h"
#include "presentation/widgets/details/details_hero_state.h"
#include "presentation/widgets/details/synopsis_view_model.h"

#include <QCoro/QCoroTask>
#include <QObject>
#include <QtQmlIntegration>
#include <functional>
#include <memory>

namespace nimbral {

class ArtworkCache;
class L10nBridge;

// Opens the trailer window: awaits `beforeTrailer` first, then shows the title's trailer at the address and
// completes when the window closes.
using TrailerOpener =
    std::function<QCoro::Task<>(std::function<QCoro::Task<>()> beforeTrailer, QString title, QString url)>;

// The details hero (and its backdrop and synopsis): what shows for the page's inputs, and where each button
// press goes. It keeps no state of its own beyond the synopsis' expanded flag. UI thread only.
class DetailsHeroViewModel : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Details pages build their hero view models.")
    Q_PROPERTY(nimbral::DetailsHeroState state READ state NOTIFY stateChanged)
    Q_PROPERTY(nimbral::SynopsisViewModel *synopsis READ synopsis CONSTANT)

public:
    // The cache, when given, lets images that are decoded already show without a fade.
    DetailsHeroViewModel(L10nBridge &l10n, TrailerOpener openTrailer, std::shared_ptr<ArtworkCache> cache = {},
                         QObject *parent = nullptr);

    const DetailsHeroState &state() const { return m_state; }
    SynopsisViewModel *synopsis() { return &m_synopsis; }
    void setInputs(DetailsHeroInputs inputs);

    Q_INVOKABLE nimbral::DetailsHeroLayout layout(double availableWidth) const;
    Q_INVOKABLE void primaryAction();
    Q_INVOKABLE void startOver();
    Q_INVOKABLE void removeProgress();
    Q_INVOKABLE void toggleFavorite();
    // Starts the trailer without waiting for its window; the returned task is the same work, for tests.
    Q_INVOKABLE void watchTrailer();
    QCoro::Task<> openTrailer();

signals:
    void stateChanged();

private:
    void _recompute();
    // Runs a copy: the action may hand the hero new inputs, which replace the stored one.
    static void _run(const std::function<void()> &action);

    L10nBridge &m_l10n;
    TrailerOpener m_openTrailer;
    std::shared_ptr<ArtworkCache> m_cache;
    DetailsHeroInputs m_inputs;
    DetailsHeroState m_state;
    SynopsisViewModel m_synopsis;
};

} // namespace nimbral
