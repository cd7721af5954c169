/*
 * Builds the tiles, texts and scroll moves of the category sidebar from the player controller's
 * state. Controller and language signals go through m_schedule to recompute, which reads the
 * selected section, updates m_rows and the texts, and asks m_memory whether the list must scroll.
 * A restored position takes two steps: recompute stores m_pendingTarget and emits
 * restoreAfterLayout, then settleScroll consumes the target. Clicks and lock toggles change no
 * tile here; they go out to the callback or the controller, and the tiles follow at a later
 * recompute.
 */
#include "presentation/widgets/live/category_sidebar_view_model.h"

#include "application/player_controller.h"
#include "core/async/run_detached.h"
#include "core/logging/safe_logger.h"
#include "l10n/nimbral_localized_domain_formatting.h"
#include "presentation/theme/l10n_bridge.h"

namespace nimbral {

namespace {

// The controller outlives the pane; its answer (whether a lock changed) shows in the next recompute.
QCoro::Task<> toggleLock(PlayerController *controller, ContentSection section, QString categoryId) {
    // The id is a by-value parameter, so the coroutine's frame owns it while the call is
    // suspended; a reference to the caller's string could dangle.
    co_await controller->toggleCategoryLock(section, std::move(categoryId));
}

} // namespace

CategorySidebarViewModel::CategorySidebarViewModel(PlayerController &controller, L10nBridge &l10n,
                                                   SelectCategory onSelectCategory, QObject *parent)
    : QObject(parent), m_controller(controller), m_l10n(l10n), m_onSelectCategory(std::move(onSelectCategory)) {
    connect(&m_controller, &PlayerController::changed, this, [this] { m_schedule.changed(); });
    // The texts and the names of virtual categories are localized, so a new language needs a
    // recompute even when the controller has not changed.
    connect(&m_l10n, &L10nBridge::languageChanged, this, [this] { m_schedule.post(); });
    // Run directly rather than posted, so rows and texts are filled before the constructor
    // returns.
    recompute();
}

void CategorySidebarViewModel::setPaneActive(bool active) {
    if (m_schedule.setActive(active)) emit paneActiveChanged();
}

// The TV guide shows the live category list, though _selectedId keeps a separate selection for it.
// The return after the switch covers a value outside the enumerators.
PlaylistCategoryListPtr CategorySidebarViewModel::_categories(ContentSection section) const {
    switch (section) {
    case ContentSection::movies: return m_controller.movieCategories();
    case ContentSection::series: return m_controller.seriesCategories();
    case ContentSection::liveTv:
    case ContentSection::tvGuide: return m_controller.liveCategories();
    }
    return m_controller.liveCategories();
}

namespace {

// A provider names its virtual "All" plainly; in the movies and series sections it reads as that section's own
// all-label, as a playlist's does.
QString virtualCategoryName(const AppLocalizations &l10n, ContentSection section, const PlaylistCategory &category) {
    // In the movies section this id reads as categoryAllMovies whatever name the provider gave; in
    // the live and guide sections it falls through to localizeCategoryName.
    if (category.id() == u"__all__") {
        if (section == ContentSection::movies) return l10n.categoryAllMovies();
        if (section == ContentSection::series) return l10n.categoryAllSeries();
    }
    return localizeCategoryName(l10n, category.id(), category.name());
}

} // namespace

const QString &CategorySidebarViewModel::_selectedId(ContentSection section) const {
    switch (section) {
    case ContentSection::movies: return m_controller.selectedMovieCategoryId();
    case ContentSection::series: return m_controller.selectedSeriesCategoryId();
    case ContentSection::tvGuide: return m_controller.selectedTvGuideCategoryId();
    case ContentSection::liveTv: return m_controller.selectedLiveCategoryId();
    }
    return m_controller.selectedLiveCategoryId();
}

// Copies what the tiles have in common, so recompute can compare it with the inputs of the tiles
// on show. A value that _tileState depends on but that is left out here would let unchanged
// category objects keep stale tiles.
CategorySidebarViewModel::TileInputs CategorySidebarViewModel::_tileInputs(ContentSection section) const {
    TileInputs inputs;
    inputs.section = section;
    inputs.selectedId = _selectedId(section);
    inputs.controlActive = m_controller.isParentalControlActive();
    inputs.unlocked = m_controller.isParentalSessionUnlocked();
    // The lock settings are read only under active control; otherwise the defaults stay. A change
    // to the locked keys while control is off thus leaves the inputs equal and forces no rebuild.
    if (inputs.controlActive) {
        const ParentalRestrictionSnapshot restriction = m_controller.parentalRestrictionSnapshot();
        inputs.blockAdultCategories = restriction.fields().blockAdultCategories;
        inputs.lockedCategoryKeys = restriction.fields().lockedCategoryKeys;
    }
    inputs.l10n = m_l10n.sharedLocalizations();
    return inputs;
}

CategoryTileState CategorySidebarViewModel::_tileState(const PlaylistCategory &category,
                                                       const TileInputs &inputs) const {
    // With control off both flags are false without asking the controller.
    const bool locked = inputs.controlActive && m_controller.isCategoryLocked(inputs.section, category);
    const bool manual = inputs.controlActive && m_controller.isCategoryManuallyLocked(inputs.section, category.id());
    return {category.isVirtual() ? virtualCategoryName(*inputs.l10n, inputs.section, category) : category.name(),
            category.id() == inputs.selectedId,
            categoryLockMarks(inputs.controlActive, inputs.unlocked, locked, manual, category.isVirtual())};
}

void CategorySidebarViewModel::recompute() {
    m_schedule.done();
    const AppLocalizations &l10n = m_l10n.localizations();
    const ContentSection section = m_controller.selectedSection();
    const PlaylistCategoryListPtr categories = _categories(section);
    const QString &selectedId = _selectedId(section);
    TileInputs inputs = _tileInputs(section);

    // The offset is read before the new tiles replace the old ones, which scrolls the list to its top.
    const SectionScrollMemory::Move move = m_memory.receive(categories.get(), selectedId, section, m_scrollOffset);
    const auto stateOf = [&](const PlaylistCategory &category) { return _tileState(category, inputs); };
    // On the first pass m_tileInputs is empty and compares unequal, which leads to setTiles. A
    // selection moved to another id also differs, so every state is built again. With equal inputs
    // refreshChangedTiles is tried first, and when it returns false the same full build follows.
    if (inputs != m_tileInputs || !m_rows.refreshChangedTiles(categories, stateOf)) {
        std::vector<CategoryTileState> states;
        states.reserve(categories->size());
        for (const PlaylistCategoryPtr &category : *categories)
            states.push_back(stateOf(*category));
        m_rows.setTiles(categories, section, std::move(states));
        // Moved only now, since stateOf reads inputs by reference until the states are built.
        m_tileInputs = std::move(inputs);
    }
    // Kept in step with the tiles on show, so toggleLockRow uses their section even when the
    // controller has switched sections and the recompute is still pending.
    m_section = section;
    if (move.jumpToTop) {
        // Recorded here too, so the next receive does not get the offset from before the jump.
        m_scrollOffset = 0.0;
        emit jumpToTop();
    }
    if (move.targetAfterLayout) {
        // Set before the signal, because a handler that calls settleScroll at once would otherwise
        // find no target and get -1.
        m_pendingTarget = move.targetAfterLayout;
        emit restoreAfterLayout();
    }

    const int64_t sectionTotal = section == ContentSection::movies   ? m_controller.totalMovieCount()
                                 : section == ContentSection::series ? m_controller.totalSeriesCount()
                                                                     : m_controller.totalChannelCount();
    // The header badge is plain digits, while the footer total is formatted for the locale.
    CategorySidebarTexts texts{l10n.sidebarCategories(), QString::number(m_controller.totalCategoryCount()),
                               sidebarFooterLabel(l10n, section), formatCount(sectionTotal, l10n.localeName()),
                               l10n.sidebarNoCategories()};
    if (texts != m_texts || categories->empty() != isEmpty()) {
        m_texts = std::move(texts);
        emit textsChanged();
    }
}

void CategorySidebarViewModel::selectRow(int row) {
    // A null category is ignored, and so is a click when no callback is set. The selected mark is
    // not moved here; it comes back through _selectedId.
    if (const PlaylistCategoryPtr category = m_rows.categoryAt(row))
        if (m_onSelectCategory) m_onSelectCategory(category->id());
}

void CategorySidebarViewModel::toggleLockRow(int row) {
    const PlaylistCategoryPtr category = m_rows.categoryAt(row);
    // Matches categoryLockMarks, which shows no toggle on a virtual category.
    if (!category || category->isVirtual()) return;
    // The failure handler captures the logger and not this, so it does not depend on the view
    // model still existing.
    async::runDetached(
        toggleLock(&m_controller, m_section, category->id()), [&log = m_controller.logger()](QString failure) {
            log.error(QStringLiteral("CategorySidebar"), QStringLiteral("Changing a category lock failed: ") + failure);
        });
}

void CategorySidebarViewModel::setScrollOffset(double offset) {
    // Offset 0 is a real position, the top; a negative value such as -1 is stored as no offset.
    m_scrollOffset = offset < 0 ? std::nullopt : std::optional<double>(offset);
}

double CategorySidebarViewModel::settleScroll(double currentOffset, double maxOffset, bool stillShown) {
    if (!m_pendingTarget) return -1;
    const double target = *m_pendingTarget;
    // Cleared before settling, so a target is answered once: a second call returns -1 until a
    // recompute sets another.
    m_pendingTarget.reset();
    return SectionScrollMemory::settle(target, currentOffset, maxOffset, stillShown).value_or(-1);
}

} // namespace nimbral
