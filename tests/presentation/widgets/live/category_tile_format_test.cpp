/*
 * Checks the plain functions that decide how a category tile looks: its glyph and colour, its lock
 * marks, and the sidebar's footer label. No controller or scene is needed, since each result
 * follows from the arguments alone. Tables of cases pin down which argument wins when several
 * apply.
 */
#include "l10n/app_localizations_delegate.h"
#include "presentation/theme/theme.h"
#include "presentation/widgets/live/category_tile_format.h"
#include "support/qstring_print.h"

#include <gtest/gtest.h>

namespace nimbral {
namespace {

using Glyph = GlyphItem::Glyph;

// Special ids decide the glyph before the section does: favourites keep the star in movies, while
// Drama becomes a film or a video collection by section. Selection comes first for the colour, so
// a selected favourites tile is accent and not warning. The TV guide shares live TV's glyph.
TEST(CategoryTileFormatTest, GlyphAndColourByIdThenBySection) {
    struct Case {
        ContentSection section;
        const char *id;
        bool selected;
        Glyph glyph;
        QColor color;
    };
    const Case cases[] = {
        {ContentSection::liveTv, "__all__", false, Glyph::Grid, Theme::secondaryText()},
        {ContentSection::movies, "__favorites__", false, Glyph::StarFilled, Theme::warning()},
        {ContentSection::movies, "__favorites__", true, Glyph::StarFilled, Theme::accent()},
        {ContentSection::liveTv, "__recent__", false, Glyph::History, Theme::secondaryText()},
        {ContentSection::series, "Unclassified (Fallback)", false, Glyph::HelpCircle, Theme::warning()},
        {ContentSection::series, "Unclassified (Fallback)", true, Glyph::HelpCircle, Theme::accent()},
        {ContentSection::movies, "Drama", false, Glyph::Film, Theme::secondaryText()},
        {ContentSection::series, "Drama", false, Glyph::VideoCollection, Theme::secondaryText()},
        {ContentSection::liveTv, "News", true, Glyph::Television, Theme::accent()},
        {ContentSection::tvGuide, "News", false, Glyph::Television, Theme::secondaryText()},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(std::string(c.id) + (c.selected ? " selected" : ""));
        EXPECT_EQ(categoryGlyph(c.section, c.id), c.glyph);
        EXPECT_EQ(categoryGlyphColor(c.id, c.selected), c.color);
    }
}

// The arguments narrow the result in turn. Inactive parental control gives no marks whatever is
// stored; an active one shows a badge only on locked categories; and only an entered PIN adds the
// toggle, except on virtual categories.
TEST(CategoryTileFormatTest, LockMarksFollowParentalControlTheSessionAndTheLocks) {
    struct Case {
        const char *name;
        bool active, unlocked, locked, manual, isVirtual;
        CategoryLockMarks expected;
    };
    const CategoryLockMarks none;
    const CategoryLockMarks closed{true, Glyph::LockClosed, Theme::warning(), false, Glyph::None, {}};
    // A lock set by hand shows twice in an unlocked session: the open badge on the left three
    // fields and a filled shield as the toggle.
    const CategoryLockMarks openManual{true, Glyph::LockOpen,     Theme::accent(),
                                       true, Glyph::ShieldFilled, Theme::warning()};
    const CategoryLockMarks openVirtual{true, Glyph::LockOpen, Theme::accent(), false, Glyph::None, {}};
    // An unlocked category still needs its toggle, shown as a muted outline shield, or it could
    // not be locked from the tile.
    const CategoryLockMarks toggleOnly{false, Glyph::None, {}, true, Glyph::Shield, Theme::muted()};
    const Case cases[] = {
        {"inactive, whatever is stored", false, true, true, true, false, none},
        {"active, PIN not entered, locked", true, false, true, true, false, closed},
        {"active, PIN not entered, unlocked category", true, false, false, false, false, none},
        {"active, PIN entered, locked by hand", true, true, true, true, false, openManual},
        {"active, PIN entered, virtual category", true, true, true, false, true, openVirtual},
        {"active, PIN entered, not locked", true, true, false, false, false, toggleOnly},
    };
    for (const Case &c : cases) {
        // Names the failing row by its description, since the five flags alone are hard to read in
        // a message.
        SCOPED_TRACE(c.name);
        EXPECT_EQ(categoryLockMarks(c.active, c.unlocked, c.locked, c.manual, c.isVirtual), c.expected);
    }
}

// The TV guide lists channels too, so it shares the label of live TV.
TEST(CategoryTileFormatTest, FooterLabelBySection) {
    const auto l10n = lookupAppLocalizations(QLocale(QLocale::English));
    EXPECT_EQ(sidebarFooterLabel(*l10n, ContentSection::liveTv), "Total Channels");
    EXPECT_EQ(sidebarFooterLabel(*l10n, ContentSection::tvGuide), "Total Channels");
    EXPECT_EQ(sidebarFooterLabel(*l10n, ContentSection::movies), "Total Movies");
    EXPECT_EQ(sidebarFooterLabel(*l10n, ContentSection::series), "Total Series");
}

} // namespace
} // namespace nimbral
