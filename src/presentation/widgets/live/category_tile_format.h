#pragma once

#include "domain/models/content_section.h"
#include "l10n/app_localizations.h"
#include "presentation/widgets/controls/glyph_item.h"

#include <QColor>
#include <QString>

namespace nimbral {

// The glyph of a category: the virtual ones and the parser's fallback by id, the rest by section.
GlyphItem::Glyph categoryGlyph(ContentSection section, const QString &categoryId);

// Accent when selected; amber for favourites and the fallback category; else the secondary text colour.
QColor categoryGlyphColor(const QString &categoryId, bool isSelected);

// The parental marks of a tile.
struct CategoryLockMarks {
    bool badgeShown = false;
    GlyphItem::Glyph badgeGlyph = GlyphItem::Glyph::None;
    QColor badgeColor;
    bool toggleShown = false;
    GlyphItem::Glyph toggleGlyph = GlyphItem::Glyph::None;
    QColor toggleColor;

    bool operator==(const CategoryLockMarks &) const = default;
};

// A badge only while parental control is active and the category locked: an open accent padlock once the
// PIN was entered in this run, else a closed amber one. The toggle only with the PIN entered and for a
// category that is not virtual: a filled amber shield when locked by hand, else an outlined muted one.
CategoryLockMarks categoryLockMarks(bool parentalControlActive, bool sessionUnlocked, bool locked, bool manuallyLocked,
                                    bool isVirtual);

// The footer's label of a section.
QString sidebarFooterLabel(const AppLocalizations &l10n, ContentSection section);

} // namespace nimbral
