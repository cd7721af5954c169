/*
 * Carries what the details pages have in common: the rebuild schedule, the hero and cast view
 * models, and the detached start of operations with their failures logged. Controller and language
 * changes go to the schedule, whose callback is recompute(), and that runs the subclass's
 * _rebuild().
 */
#include "presentation/widgets/details/details_page_view_model.h"

#include "application/player_controller.h"
#include "core/async/run_detached.h"
#include "core/logging/safe_logger.h"
#include "presentation/screens/home_screen_state.h"
#include "presentation/theme/l10n_bridge.h"

#include <QQmlEngine>

namespace nimbral {

DetailsPageViewModel::DetailsPageViewModel(PlayerController &controller, HomeScreenState &homeState, L10nBridge &l10n,
                                           DetailsPageServices services, QObject *parent)
    : QObject(parent), m_controller(controller), m_homeState(homeState), m_l10n(l10n),
      m_cache(std::move(services.artworkCache)), m_hero(l10n, std::move(services.openTrailer), m_cache),
      m_cast(l10n, m_cache) {
    // Both objects are members of the page, so the QML engine must not take ownership: deleting
    // them would free memory that was never allocated on its own.
    for (QObject *owned : std::initializer_list<QObject *>{&m_hero, &m_cast})
        QQmlEngine::setObjectOwnership(owned, QQmlEngine::CppOwnership);
    connect(&m_controller, &PlayerController::changed, this, [this] { m_schedule.changed(); });
    connect(&m_l10n, &L10nBridge::languageChanged, this, [this] { m_schedule.post(); });
}

DetailsPageViewModel::~DetailsPageViewModel() = default;

void DetailsPageViewModel::setPaneActive(bool active) {
    if (m_schedule.setActive(active)) emit paneActiveChanged();
}

void DetailsPageViewModel::recompute() {
    // The schedule hears of this run before the rebuild starts, so whatever _rebuild() sets off
    // reaches it afterwards.
    m_schedule.done();
    _rebuild();
}

void DetailsPageViewModel::_setPage(DetailsPageState page) {
    // An unchanged page emits nothing, which spares the bindings a new evaluation on rebuilds that
    // only touch other parts.
    if (page == m_page) return;
    m_page = std::move(page);
    emit pageChanged();
}

void DetailsPageViewModel::_start(QCoro::Task<> task, const QString &what) {
    // The logger outlives the page, which may be gone when the operation fails.
    async::runDetached(std::move(task), [&log = m_controller.logger(), what](QString failure) {
        // With "Playing a movie" as the operation, the entry reads "Playing a movie failed: " and
        // then the failure text.
        log.error(QStringLiteral("DetailsPage"), what + QStringLiteral(" failed: ") + failure);
    });
}

void DetailsPageViewModel::_startFromStage(const std::function<QCoro::Task<>()> &start, const QString &what) {
    m_homeState.requestStageFocus();
    // Made only now: a task runs up to its first wait as soon as it is made.
    _start(start(), what);
}

// The resolver captures the controller and not the page, so a copy kept elsewhere depends only on
// the controller's lifetime.
CastPhotoResolver DetailsPageViewModel::_castPhotoResolver() const {
    return
        [&controller = m_controller](const CastMember &member) { return controller.resolveCastMemberPhotoUrl(member); };
}

} // namespace nimbral
