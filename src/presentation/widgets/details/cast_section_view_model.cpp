/*
 * Turns the cast section's inputs, layout and user actions into two row models and one state
 * object for the view. _rebuildCast splits the cast and fills the models; _recompute then derives
 * the state from them, so it must run after each change to the rows or flags. Photos that fail
 * move their members from portraits to pills one by one, within a budget of moves that limits how
 * far the row slides by itself. Failures that may not move yet wait in the book until the pointer,
 * the focus or a new allowance releases them.
 */
#include "presentation/widgets/details/cast_section_view_model.h"

#include "core/text/bidi_isolate.h"
#include "core/text/outside_data_bounds.h"
#include "core/text/text.h"
#include "l10n/nimbral_localization_build_context.h"
#include "presentation/theme/l10n_bridge.h"
#include "presentation/widgets/artwork/artwork_cache.h"
#include "presentation/widgets/artwork/artwork_image_source.h"

#include <algorithm>
#include <cmath>
#include <utility>

namespace nimbral {

namespace {

QString characterOf(const CastMember &member) {
    return member.character() ? text::trim(*member.character()) : QString();
}

QString previousPageTooltip(const AppLocalizations &l10n) {
    return tr(l10n, QStringLiteral("Previous page"),
              {.fr = u"Page précédente"_qs,
               .es = u"Página anterior"_qs,
               .de = u"Vorherige Seite"_qs,
               .tr = u"Önceki sayfa"_qs,
               .it = u"Pagina precedente"_qs,
               .nl = u"Vorige pagina"_qs,
               .pt = u"Página anterior"_qs,
               .ar = u"الصفحة السابقة"_qs});
}

QString nextPageTooltip(const AppLocalizations &l10n) {
    return tr(l10n, QStringLiteral("Next page"),
              {.fr = u"Page suivante"_qs,
               .es = u"Página siguiente"_qs,
               .de = u"Nächste Seite"_qs,
               .tr = u"Sonraki sayfa"_qs,
               .it = u"Pagina successiva"_qs,
               .nl = u"Volgende pagina"_qs,
               .pt = u"Próxima página"_qs,
               .ar = u"الصفحة التالية"_qs});
}

// "+N more": the count stays plain digits, as the cast's badge shows it.
QString morePillsText(const AppLocalizations &l10n, int more) {
    // The number is put in after the language is chosen, so each translation can place %1 where it
    // needs it.
    return tr(l10n, QStringLiteral("+%1 more"),
              {.fr = u"+%1 de plus"_qs,
               .es = u"+%1 más"_qs,
               .de = u"+%1 weitere"_qs,
               .tr = u"+%1 daha"_qs,
               .it = u"+%1 in più"_qs,
               .nl = u"+%1 meer"_qs,
               .pt = u"+%1 mais"_qs,
               .ar = u"+%1 آخرون"_qs})
        .replace(QStringLiteral("%1"), QString::number(more));
}

CastPillRow pillRow(int castIndex, const CastMember &member) {
    const QString character = characterOf(member);
    // The character is isolated so that its writing direction does not reorder the name and the
    // bullet beside it.
    return {castIndex, member.name(),
            character.isEmpty() ? QString() : QStringLiteral(" • ") + text::isolateBidi(character)};
}

} // namespace

CastSectionViewModel::CastSectionViewModel(L10nBridge &l10n, std::shared_ptr<ArtworkCache> cache, QObject *parent)
    : QObject(parent), m_l10n(l10n), m_cache(std::move(cache)), m_pills(text::kShownCastPills) {
    // The bridge is kept by reference and read on each recompute, so it must outlive this object.
    connect(&m_l10n, &L10nBridge::languageChanged, this, &CastSectionViewModel::_recompute);
    _recompute();
}

void CastSectionViewModel::setDevicePixelRatio(double ratio) {
    if (ratio == m_devicePixelRatio) return;
    m_devicePixelRatio = ratio;
    emit devicePixelRatioChanged();
    // The decode width goes into the photo sources and the cache lookup, so the rows are built
    // again; it is the same cast, so rows that come out equal keep their delegates.
    _rebuildCast(false);
    _recompute();
}

void CastSectionViewModel::setInputs(CastSectionInputs inputs) {
    // A cast from any source keeps its first members only, as a provider's reply does.
    if (inputs.castMembers.size() > text::kKeptCastMembers)
        inputs.castMembers.erase(inputs.castMembers.begin() + text::kKeptCastMembers, inputs.castMembers.end());
    // Compared with the old inputs, which are replaced further down.
    if (_mediaInfoExpanded && CastSectionRules::mediaPanelCloses(m_inputs, inputs)) _mediaInfoExpanded = false;
    const bool castChanged = CastSectionRules::castNamesDiffer(m_inputs.castMembers, inputs.castMembers);
    // Cast indexes now name other people, so whatever was remembered by index or by scroll
    // position goes, and the budget starts full.
    if (castChanged) {
        m_book.clear();
        _canScrollCastBack = false;
        _canScrollCastForward = false;
        m_pointerOverRow = false; // the row that held failures is another cast's
        m_focusedCastIndex = -1;
        m_movesLeft = m_shownPortraits;
    }
    // Both comparisons above are done by now; from here on the rebuild reads the new inputs.
    m_inputs = std::move(inputs);
    const int joined = _rebuildCast(castChanged);
    // A photo found later may fail like any other: its member may leave without the row sliding further.
    if (joined > 0) _allowMoves(joined);
    _recompute();
    // The signals come last, when the models and the state already agree with the new inputs.
    if (castChanged) emit rowResetRequested();
    emit inputsApplied();
}

void CastSectionViewModel::setLayoutWidth(double contentWidth, double windowWidth) {
    // A negative, NaN or infinite width means unbounded, and the window's width is used instead.
    const std::optional<double> bounded =
        contentWidth >= 0 && std::isfinite(contentWidth) ? std::optional<double>(contentWidth) : std::nullopt;
    if (bounded == m_contentWidth && windowWidth == m_windowWidth) return;
    m_contentWidth = bounded;
    m_windowWidth = windowWidth;
    // A wider row shows more portraits, whose photos may fail like the first ones.
    const int shownBefore = m_shownPortraits;
    m_shownPortraits = CastRowGeometry::portraitsShown(CastRowGeometry::availableWidth(m_contentWidth, m_windowWidth));
    if (m_shownPortraits > shownBefore)
        _allowMoves(m_shownPortraits - shownBefore);
    else
        m_movesLeft = std::min(m_movesLeft, m_shownPortraits);
    _recompute();
}

void CastSectionViewModel::markPhotoFailed(int castIndex) {
    // Refuses an index outside the cast, and a repeated report, which would otherwise use up a
    // second move.
    if (castIndex < 0 || static_cast<std::size_t>(castIndex) >= m_inputs.castMembers.size() ||
        m_book.failedCastPhotoIndexes.contains(castIndex) || m_book.heldFailures.contains(castIndex))
        return;
    // Each member that leaves slides another into view, whose photo is asked for: without a bound a cast of
    // failing photos would walk the row through itself.
    if (m_pointerOverRow || castIndex == m_focusedCastIndex || m_movesLeft == 0) {
        // The member stays a portrait for now, since a row that moved under the pointer or the
        // focus would take away what the user is on.
        m_book.heldFailures.insert(castIndex);
        return;
    }
    // Only this member changes place; the cast is not split again.
    --m_movesLeft;
    _moveToPills(castIndex);
    _recompute();
}

void CastSectionViewModel::setPointerOverRow(bool over) {
    if (over == m_pointerOverRow) return;
    m_pointerOverRow = over;
    if (over || m_book.heldFailures.empty()) return;
    // The user saw them fail: they all go but the focused one, and what they slide in counts against the row's
    // own slide.
    std::set<int> held = std::exchange(m_book.heldFailures, {});
    // The exchange emptied the book's set, so the focused member has to be put back to go on
    // waiting.
    if (held.erase(m_focusedCastIndex) > 0) m_book.heldFailures.insert(m_focusedCastIndex);
    if (held.empty()) return;
    // All the released members go even when the budget is smaller: with 2 moves left and 3 held,
    // it stops at 0.
    m_movesLeft = std::max(0, m_movesLeft - static_cast<int>(held.size()));
    for (const int castIndex : held)
        _moveToPills(castIndex);
    _recompute();
}

void CastSectionViewModel::setFocusedPortrait(int castIndex) {
    // The new focus is stored first, so the member that lost it is no longer protected.
    const int left = std::exchange(m_focusedCastIndex, castIndex);
    // The erase stands last because it changes the book: it runs only when the focus really left a
    // portrait and the pointer is off the row. With the pointer on it, the failure stays held
    // until the pointer leaves.
    if (left == castIndex || left < 0 || m_pointerOverRow || m_book.heldFailures.erase(left) == 0) return;
    // The user saw it fail: it goes as the focus moves on, and counts against the row's own slide.
    m_movesLeft = std::max(0, m_movesLeft - 1);
    _moveToPills(left);
    _recompute();
}

void CastSectionViewModel::userMovedRow() {
    // Adding a full row's worth to a budget capped at that number refills it, whatever was left,
    // and lets waiting failures go.
    _allowMoves(m_shownPortraits);
}

void CastSectionViewModel::toggleMediaInfo() {
    if (!m_state.mediaShown) return;
    _mediaInfoExpanded = !_mediaInfoExpanded;
    _recompute();
}

void CastSectionViewModel::updateScrollMetrics(double offset, double maxOffset) {
    const CastRowGeometry::ScrollFlags flags = CastRowGeometry::scrollFlags(offset, maxOffset);
    // Scrolling reports many offsets, but only one that flips a flag, or the first after the
    // metrics were unknown, leads to a recompute.
    if (m_metricsKnown && flags.back == _canScrollCastBack && flags.forward == _canScrollCastForward) return;
    m_metricsKnown = true;
    _canScrollCastBack = flags.back;
    _canScrollCastForward = flags.forward;
    _recompute();
}

void CastSectionViewModel::forgetScrollMetrics() {
    if (!m_metricsKnown) return;
    // The scroll flags keep their values, but the arrows are enabled by the overflow alone until
    // the next measurement.
    m_metricsKnown = false;
    _recompute();
}

double CastSectionViewModel::wheelTarget(double offset, double maxOffset, double dx, double dy) const {
    // Real targets are clamped to 0 or more, so -1 can stand for none.
    return CastRowGeometry::wheelTarget(offset, maxOffset, dx, dy).value_or(-1);
}

double CastSectionViewModel::arrowTarget(double offset, double maxOffset, bool forward) const {
    return CastRowGeometry::arrowTarget(offset, maxOffset, forward).value_or(-1);
}

double CastSectionViewModel::rowHeight(bool anyCharacter, double textScale) const {
    return CastRowGeometry::rowHeight(anyCharacter, textScale);
}

int CastSectionViewModel::photoDecodeWidth() const {
    return CastRowGeometry::photoDecodeWidth(m_devicePixelRatio);
}

// Splitting the cast walks every member: only new inputs and a new photo width do it.
int CastSectionViewModel::_rebuildCast(bool newCast) {
    // This also updates the book: an index with a changed address loses its failure marks before
    // the rows are built.
    const CastSplit split = splitCast(m_inputs.castMembers, m_inputs.resolveCastPhotoUrl, m_book);
    const int decodeWidth = photoDecodeWidth();

    std::vector<CastPortraitRow> rows;
    rows.reserve(split.portraits.size());
    m_portraitsWithCharacter = 0;
    for (const IndexedCastMember &portrait : split.portraits) {
        const QString character = characterOf(portrait.member);
        // splitCast sets the address of every portrait, so there is always one to read here.
        const QString &address = *portrait.photoUrl;
        // In the accessible name both parts are isolated, so a right-to-left name and a
        // left-to-right character keep their order around the comma.
        rows.push_back({portrait.index, portrait.member.name(), character, artworkImageSource(address, decodeWidth),
                        m_cache && m_cache->contains(address, decodeWidth),
                        character.isEmpty() ? portrait.member.name()
                                            : text::isolateBidi(portrait.member.name()) + QStringLiteral(", ") +
                                                  text::isolateBidi(character)});
        if (!character.isEmpty()) ++m_portraitsWithCharacter;
    }
    int joined = 0;
    if (newCast)
        m_portraits.resetRows(std::move(rows));
    else
        joined = m_portraits.updateRows(std::move(rows));

    std::vector<CastPillRow> pills;
    // Rows are built just for the pills that can show; the total below counts the others as well,
    // for the "+N more" text.
    for (std::size_t i = 0; i < split.pills.size() && i < static_cast<std::size_t>(text::kShownCastPills); ++i)
        pills.push_back(pillRow(split.pills[i].index, split.pills[i].member));
    m_pills.setRows(std::move(pills));
    m_pillTotal = static_cast<int>(split.pills.size());
    return joined;
}

void CastSectionViewModel::_moveToPills(int castIndex) {
    // Marked before the row is looked up, so that later splits keep the member a pill until its
    // address changes.
    m_book.failedCastPhotoIndexes.insert(castIndex);
    const int row = m_portraits.rowOf(castIndex);
    if (row < 0) return;
    // Has to read the row before the removal below; the count decides whether the row leaves space
    // for a character line.
    if (!m_portraits.rows()[static_cast<std::size_t>(row)].character.isEmpty()) --m_portraitsWithCharacter;
    m_portraits.removeRowAt(row);
    m_pills.insertInOrder(pillRow(castIndex, m_inputs.castMembers[static_cast<std::size_t>(castIndex)]));
    // Counted even when the pill model has no place for the row, in which case it adds to the "+N
    // more" number.
    ++m_pillTotal;
}

void CastSectionViewModel::_allowMoves(int moves) {
    // The cap keeps allowances from piling up beyond one row of portraits.
    m_movesLeft = std::min(m_shownPortraits, m_movesLeft + moves);
    if (m_pointerOverRow) return;
    bool moved = false;
    // Releases failures in cast order while moves last. With 5 shown, 0 left, 2 allowed, 3, 7 and
    // 9 held and the focus on 7, members 3 and 9 go and 7 stays held.
    for (auto held = m_book.heldFailures.begin(); m_movesLeft > 0 && held != m_book.heldFailures.end();) {
        if (*held == m_focusedCastIndex) {
            ++held;
            continue;
        }
        const int castIndex = *held;
        // The erase gives the next element, as the old iterator is no longer valid.
        held = m_book.heldFailures.erase(held);
        --m_movesLeft;
        _moveToPills(castIndex);
        moved = true;
    }
    if (moved) _recompute();
}

void CastSectionViewModel::_recompute() {
    const AppLocalizations &l10n = m_l10n.localizations();

    // The state is built from scratch each time, so a field not set below falls back to its
    // default, such as no chips while the panel is closed.
    CastSectionState next;
    next.hasAnyContent = CastSectionRules::hasAnyContent(m_inputs);
    next.castShown = !m_inputs.castMembers.empty();
    next.castTitle = l10n.detailsCastTitle();
    next.countText = QString::number(m_inputs.castMembers.size());
    next.anyCharacter = m_portraitsWithCharacter > 0;
    next.portraitsShown = m_portraits.count() > 0;
    next.pillsShown = m_pillTotal > 0;
    if (m_pillTotal > m_pills.count()) next.morePillsText = morePillsText(l10n, m_pillTotal - m_pills.count());

    const int portraits = m_portraits.count();
    const double available = CastRowGeometry::availableWidth(m_contentWidth, m_windowWidth);
    const CastRowGeometry::Arrows arrows =
        CastRowGeometry::arrows(portraits, CastRowGeometry::overflows(portraits, available), m_metricsKnown,
                                _canScrollCastBack, _canScrollCastForward);
    next.arrowsShown = arrows.shown;
    next.previousEnabled = arrows.previousEnabled;
    next.nextEnabled = arrows.nextEnabled;
    next.previousTooltip = previousPageTooltip(l10n);
    next.nextTooltip = nextPageTooltip(l10n);

    next.infoItems = CastSectionRules::infoStripItems(m_inputs, l10n);
    next.mediaShown = CastSectionRules::hasTechnicalBadges(m_inputs.technicalSpecs);
    // The wish to expand survives while there are no badges to show, but the panel opens only with
    // them.
    next.mediaExpanded = next.mediaShown && _mediaInfoExpanded;
    next.mediaTitle = l10n.detailsMediaInfoTitle();
    // An expanded panel implies technical badges, and those imply that the specs are present.
    if (next.mediaExpanded) next.chips = CastSectionRules::technicalChips(*m_inputs.technicalSpecs);

    // Callers may recompute freely, since an equal state sends no signal.
    if (next == m_state) return;
    // Stored before the signal, so that whoever reacts to it reads the new state.
    m_state = std::move(next);
    emit stateChanged();
}

} // namespace nimbral
