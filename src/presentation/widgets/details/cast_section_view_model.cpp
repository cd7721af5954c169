#include "presentation/widgets/details/cast_section_view_model.h"

#include "core/text/bidi_isolate.h"
#include "core/text/text.h"
#include "l10n/nimbral_localization_build_context.h"
#include "presentation/theme/l10n_bridge.h"
#include "presentation/widgets/artwork/artwork_cache.h"
#include "presentation/widgets/artwork/artwork_image_source.h"

#include <QVariantMap>
#include <cmath>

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

} // namespace

CastSectionViewModel::CastSectionViewModel(L10nBridge &l10n, std::shared_ptr<ArtworkCache> cache, QObject *parent)
    : QObject(parent), m_l10n(l10n), m_cache(std::move(cache)) {
    connect(&m_l10n, &L10nBridge::languageChanged, this, &CastSectionViewModel::_recompute);
    _recompute();
}

void CastSectionViewModel::setDevicePixelRatio(double ratio) {
    if (ratio == m_devicePixelRatio) return;
    m_devicePixelRatio = ratio;
    emit devicePixelRatioChanged();
    _recompute();
}

void CastSectionViewModel::setInputs(CastSectionInputs inputs) {
    if (_mediaInfoExpanded && CastSectionRules::mediaPanelCloses(m_inputs, inputs)) _mediaInfoExpanded = false;
    const bool castChanged = CastSectionRules::castNamesDiffer(m_inputs.castMembers, inputs.castMembers);
    if (castChanged) {
        m_book.clear();
        _canScrollCastBack = false;
        _canScrollCastForward = false;
    }
    m_inputs = std::move(inputs);
    _recompute();
    if (castChanged) emit rowResetRequested();
    emit inputsApplied();
}

void CastSectionViewModel::setLayoutWidth(double contentWidth, double windowWidth) {
    const std::optional<double> bounded =
        contentWidth >= 0 && std::isfinite(contentWidth) ? std::optional<double>(contentWidth) : std::nullopt;
    if (bounded == m_contentWidth && windowWidth == m_windowWidth) return;
    m_contentWidth = bounded;
    m_windowWidth = windowWidth;
    _recompute();
}

void CastSectionViewModel::markPhotoFailed(int castIndex) {
    if (m_book.failedCastPhotoIndexes.contains(castIndex)) return;
    m_book.failedCastPhotoIndexes.insert(castIndex);
    _recompute();
}

void CastSectionViewModel::toggleMediaInfo() {
    if (!m_state.mediaShown) return;
    _mediaInfoExpanded = !_mediaInfoExpanded;
    _recompute();
}

void CastSectionViewModel::updateScrollMetrics(double offset, double maxOffset) {
    const CastRowGeometry::ScrollFlags flags = CastRowGeometry::scrollFlags(offset, maxOffset);
    if (m_metricsKnown && flags.back == _canScrollCastBack && flags.forward == _canScrollCastForward) return;
    m_metricsKnown = true;
    _canScrollCastBack = flags.back;
    _canScrollCastForward = flags.forward;
    _recompute();
}

void CastSectionViewModel::forgetScrollMetrics() {
    if (!m_metricsKnown) return;
    m_metricsKnown = false;
    _recompute();
}

double CastSectionViewModel::wheelTarget(double offset, double maxOffset, double dx, double dy) const {
    return CastRowGeometry::wheelTarget(offset, maxOffset, dx, dy).value_or(-1);
}

double CastSectionViewModel::arrowTarget(double offset, double maxOffset, bool forward) const {
    return CastRowGeometry::arrowTarget(offset, maxOffset, forward).value_or(-1);
}

double CastSectionViewModel::rowHeight(double textScale) const {
    return CastRowGeometry::rowHeight(m_state.anyCharacter, textScale);
}

int CastSectionViewModel::photoDecodeWidth() const {
    return CastRowGeometry::photoDecodeWidth(m_devicePixelRatio);
}

void CastSectionViewModel::_recompute() {
    const AppLocalizations &l10n = m_l10n.localizations();
    const CastSplit split = splitCast(m_inputs.castMembers, m_inputs.resolveCastPhotoUrl, m_book);
    const int decodeWidth = photoDecodeWidth();

    CastSectionState next;
    next.hasAnyContent = CastSectionRules::hasAnyContent(m_inputs);
    next.castShown = !m_inputs.castMembers.empty();
    next.castTitle = l10n.detailsCastTitle();
    next.countText = QString::number(m_inputs.castMembers.size());

    std::vector<CastPortraitRow> rows;
    rows.reserve(split.portraits.size());
    for (const IndexedCastMember &portrait : split.portraits) {
        const QString character = characterOf(portrait.member);
        const QString &address = *portrait.photoUrl;
        rows.push_back({portrait.index, portrait.member.name(), character, artworkImageSource(address, decodeWidth),
                        m_cache && m_cache->contains(address, decodeWidth),
                        character.isEmpty() ? portrait.member.name()
                                            : text::isolateBidi(portrait.member.name()) + QStringLiteral(", ") +
                                                  text::isolateBidi(character)});
        next.anyCharacter = next.anyCharacter || !character.isEmpty();
    }
    next.portraitsShown = !rows.empty();
    for (const IndexedCastMember &pill : split.pills) {
        const QString character = characterOf(pill.member);
        next.pills.append(QVariantMap{
            {"castIndex", pill.index},
            {"name", pill.member.name()},
            {"characterLine", character.isEmpty() ? QString() : QStringLiteral(" • ") + text::isolateBidi(character)}});
    }

    const int portraits = static_cast<int>(rows.size());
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
    next.mediaExpanded = next.mediaShown && _mediaInfoExpanded;
    next.mediaTitle = l10n.detailsMediaInfoTitle();
    if (next.mediaExpanded) next.chips = CastSectionRules::technicalChips(*m_inputs.technicalSpecs);

    m_portraits.setRows(std::move(rows));
    if (next == m_state) return;
    m_state = std::move(next);
    emit stateChanged();
}

} // namespace nimbral
