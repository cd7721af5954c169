/*
 * Chooses the glyphs, colours, lock marks and footer label of the category sidebar from the values
 * passed in, keeping no state. The glyph and colour tests run in order of precedence, so their
 * first match decides.
 */
#include "presentation/widgets/live/category_tile_format.h"

#include "presentation/theme/theme.h"

namespace nimbral {

using Glyph = GlyphItem::Glyph;

GlyphItem::Glyph categoryGlyph(ContentSection section, const QString &categoryId) {
    // The special ids are tested before the section, so __favorites__ gets its star in movies and
    // series as well.
    if (categoryId == u"__all__") return Glyph::Grid;
    if (categoryId == u"__favorites__") return Glyph::StarFilled;
    if (categoryId == u"__recent__") return Glyph::History;
    if (categoryId == u"Unclassified (Fallback)") return Glyph::HelpCircle;
    switch (section) {
    case ContentSection::movies: return Glyph::Film;
    case ContentSection::series: return Glyph::VideoCollection;
    case ContentSection::liveTv:
    case ContentSection::tvGuide: return Glyph::Television;
    }
    return Glyph::Television;
}

QColor categoryGlyphColor(const QString &categoryId, bool isSelected) {
    // Selection wins over the category's own colour: a selected __favorites__ tile is accent, not
    // warning.
    if (isSelected) return Theme::accent();
    if (categoryId == u"__favorites__" || categoryId == u"Unclassified (Fallback)") return Theme::warning();
    return Theme::secondaryText();
}

CategoryLockMarks categoryLockMarks(bool parentalControlActive, bool sessionUnlocked, bool locked, bool manuallyLocked,
                                    bool isVirtual) {
    CategoryLockMarks marks;
    // The default marks have both parts hidden.
    if (!parentalControlActive) return marks;
    // Badge and toggle are decided separately. In an unlocked session, locked true with
    // manuallyLocked false gives an open accent padlock beside an outlined muted shield; a virtual
    // category gets the padlock alone.
    if (locked) {
        marks.badgeShown = true;
        marks.badgeGlyph = sessionUnlocked ? Glyph::LockOpen : Glyph::LockClosed;
        marks.badgeColor = sessionUnlocked ? Theme::accent() : Theme::warning();
    }
    if (sessionUnlocked && !isVirtual) {
        marks.toggleShown = true;
        marks.toggleGlyph = manuallyLocked ? Glyph::ShieldFilled : Glyph::Shield;
        marks.toggleColor = manuallyLocked ? Theme::warning() : Theme::muted();
    }
    return marks;
}

QString sidebarFooterLabel(const AppLocalizations &l10n, ContentSection section) {
    switch (section) {
    case ContentSection::movies: return l10n.sidebarTotalMovies();
    case ContentSection::series: return l10n.sidebarTotalSeries();
    case ContentSection::liveTv:
    case ContentSection::tvGuide: return l10n.sidebarTotalChannels();
    }
    // Reached only by a value outside the enumerators.
    return l10n.sidebarTotalChannels();
}

} // namespace nimbral
