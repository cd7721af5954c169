#pragma once

#include "presentation/posted_recompute.h"
#include "presentation/widgets/details/cast_section_view_model.h"
#include "presentation/widgets/details/details_hero_view_model.h"

#include <QCoro/QCoroTask>
#include <QMetaType>
#include <QObject>
#include <QString>
#include <QtQmlIntegration>
#include <functional>
#include <memory>

namespace nimbral {

class HomeScreenState;
class L10nBridge;
class PlayerController;

// What a details page reaches besides the controller: the trailer window and the decoded artwork.
struct DetailsPageServices {
    TrailerOpener openTrailer;
    std::shared_ptr<ArtworkCache> artworkCache;
};

// The page's own texts: the top bar's and whether an item is open at all.
struct DetailsPageState {
    Q_GADGET
    QML_VALUE_TYPE(detailsPageState)
    Q_PROPERTY(bool shown MEMBER shown CONSTANT)
    Q_PROPERTY(QString itemId MEMBER itemId CONSTANT)
    Q_PROPERTY(QString title MEMBER title CONSTANT)
    Q_PROPERTY(QString backLabel MEMBER backLabel CONSTANT)
    Q_PROPERTY(QString chipText MEMBER chipText CONSTANT)

public:
    bool shown = false;
    QString itemId;
    QString title;
    QString backLabel;
    QString chipText; // "" for none

    bool operator==(const DetailsPageState &) const = default;
};

// The common part of the movie and series details pages: the hero and cast section they hand their values
// to, the top bar, the recompute schedule (once per event-loop turn after the controller changes, only
// while the pane shows, and on a language change), and the detached running of the pages' operations.
// UI thread only.
class DetailsPageViewModel : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("The home screen builds the details pages' view models.")
    Q_PROPERTY(nimbral::DetailsHeroViewModel *hero READ hero CONSTANT)
    Q_PROPERTY(nimbral::CastSectionViewModel *cast READ cast CONSTANT)
    Q_PROPERTY(nimbral::DetailsPageState page READ page NOTIFY pageChanged)
    Q_PROPERTY(bool paneActive READ paneActive WRITE setPaneActive NOTIFY paneActiveChanged)

public:
    // Everything given must outlive the page.
    DetailsPageViewModel(PlayerController &controller, HomeScreenState &homeState, L10nBridge &l10n,
                         DetailsPageServices services, QObject *parent = nullptr);
    ~DetailsPageViewModel() override;

    DetailsHeroViewModel *hero() { return &m_hero; }
    CastSectionViewModel *cast() { return &m_cast; }
    const DetailsPageState &page() const { return m_page; }
    bool paneActive() const { return m_schedule.isActive(); }
    void setPaneActive(bool active);

    // The back button: closes the details.
    Q_INVOKABLE virtual void back() = 0;

    // Applies the controller's state now instead of at the posted turn.
    void recompute();
    bool isRecomputePending() const { return m_schedule.isPending(); }

signals:
    void pageChanged();
    void paneActiveChanged();

protected:
    // Reads the controller and hands every part its values.
    virtual void _rebuild() = 0;
    void _setPage(DetailsPageState page);
    // Runs the operation without waiting; a failure is logged under the page's name.
    void _start(QCoro::Task<> task, const QString &what);
    // The stage takes keyboard focus first, as the panes' play buttons do.
    void _startFromStage(const std::function<QCoro::Task<>()> &start, const QString &what);
    CastPhotoResolver _castPhotoResolver() const;
    const ArtworkCache *_artworkCache() const { return m_cache.get(); }

    PlayerController &m_controller;
    HomeScreenState &m_homeState;
    L10nBridge &m_l10n;

private:
    std::shared_ptr<ArtworkCache> m_cache;
    DetailsHeroViewModel m_hero;
    CastSectionViewModel m_cast;
    DetailsPageState m_page;
    PostedRecompute m_schedule{*this, [this] { recompute(); }};
};

} // namespace nimbral

Q_DECLARE_METATYPE(nimbral::DetailsPageState)
