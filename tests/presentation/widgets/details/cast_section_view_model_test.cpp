/*
 * Exercises the cast section's view model directly, with no QML view behind it. Inputs go in
 * through setInputs; the split into portraits and pills, the header state and the photo book are
 * then read back. Events that a view would report, such as a failed photo, a moved row, a resting
 * pointer or a new width, are sent as plain method calls, and their order matters because the
 * model remembers failures and how many portraits have already left. Signal spies check that rows
 * change one at a time. The pure layout and wheel arithmetic is checked as free functions with
 * exact pixel values.
 */
#include "core/text/outside_data_bounds.h"
#include "l10n/app_localizations.h"
#include "presentation/theme/l10n_bridge.h"
#include "presentation/widgets/artwork/artwork_image_source.h"
#include "presentation/widgets/details/cast_section_view_model.h"
#include "support/qstring_print.h"

#include <QAbstractItemModelTester>
#include <QSignalSpy>
#include <gtest/gtest.h>

namespace nimbral {
namespace {

namespace geometry = CastRowGeometry;

// Without a photo or character the member is one with only a name, which ends up as a pill unless
// a lookup finds it a photo.
CastMember member(const QString &name, std::optional<QString> photo = std::nullopt,
                  std::optional<QString> character = std::nullopt) {
    // The fields are name, character, photo, while the parameters put the photo second. Both are
    // optional strings, so swapping them would still compile.
    return CastMember({name, std::move(character), std::move(photo)});
}

// The address differs for each number, so a test can tell whose photo a row carries, and it is the
// same on each call, so a rebuilt cast has unchanged addresses.
QString photo(int n) {
    return u"https://img.example/cast/"_qs + QString::number(n) + u".jpg"_qs;
}

// Two calls with the same count give equal names and addresses; the tests that rebuild the cast
// rely on this to look like an unchanged one.
CastMemberList castWithPhotos(int count) {
    CastMemberList cast;
    for (int n = 0; n < count; ++n)
        cast.push_back(member(u"Actor "_qs + QString::number(n), photo(n)));
    return cast;
}

// Lets a test name just the fields it needs with designated initializers; the others keep their
// defaults.
MediaTechnicalSpecs specs(MediaTechnicalSpecs::Fields fields) {
    return MediaTechnicalSpecs(std::move(fields));
}

// Reads the rows the pill model holds, which for a long cast are the shown pills and not all
// members without a portrait.
QStringList pillNames(CastSectionViewModel &section) {
    QStringList names;
    for (const CastPillRow &pill : section.pills()->rows())
        names << pill.name;
    return names;
}

// The declaration order matters: the section is built on the localization bridge and the tester on
// the section's portrait model, so each is destroyed before what it uses. The tester checks the
// portrait model's signals and indexes during each test; in Warning mode it logs an inconsistency
// and does not fail the test.
class CastSectionTest : public ::testing::Test {
protected:
    L10nBridge english{QLocale(QLocale::English)};
    CastSectionViewModel section{english};
    QAbstractItemModelTester tester{section.portraits(), QAbstractItemModelTester::FailureReportingMode::Warning};

    // Starts from fresh inputs each time, so facts or a resolver from an earlier call are gone,
    // while the view model keeps its own memory of failures and scrolling. An empty resolver means
    // no lookup.
    void show(CastMemberList cast, CastPhotoResolver resolve = {}) {
        CastSectionInputs inputs;
        inputs.castMembers = std::move(cast);
        inputs.resolveCastPhotoUrl = std::move(resolve);
        section.setInputs(std::move(inputs));
    }
};

TEST_F(CastSectionTest, ContentNeedsACastAFactOrATechnicalBadge) {
    using CastSectionRules::hasAnyContent;
    // The same inputs are changed step by step, so a fact has to be reset before the next one can
    // be tested alone; the blank director stays throughout and never counts.
    CastSectionInputs inputs;
    EXPECT_FALSE(hasAnyContent(inputs));
    inputs.director = u"  "_qs;
    inputs.technicalSpecs = specs({.container = u"mkv"_qs});
    EXPECT_FALSE(hasAnyContent(inputs)) << "a blank director and a container alone";
    // Replaces the specs as a whole, so the container is gone and the bitrate alone makes the
    // content.
    inputs.technicalSpecs = specs({.bitrateKbps = 800});
    EXPECT_TRUE(hasAnyContent(inputs));
    inputs.technicalSpecs.reset();
    inputs.country = u"FR"_qs;
    EXPECT_TRUE(hasAnyContent(inputs));
    inputs.country.reset();
    inputs.castMembers = {member(u"A"_qs)};
    EXPECT_TRUE(hasAnyContent(inputs));
}

TEST_F(CastSectionTest, PhotosComeFromTheMemberThenTheLookupAndPlaceholdersStayPills) {
    // Four ways to get a photo or not: an own address with spaces around it, a blank one that
    // falls through to the lookup, a lookup that answers with blanks, and a placeholder host that
    // counts as no photo.
    show({member(u"Own"_qs, u" https://img.example/own.jpg "_qs, u" Paul "_qs), member(u"Looked Up"_qs, u"  "_qs),
          member(u"Nobody"_qs), member(u"Synthetic"_qs, u"https://nimbral-benchmark.local/p.jpg"_qs, u"  "_qs)},
         [](const CastMember &m) -> std::optional<QString> {
             if (m.name() == u"Looked Up") return u"https://img.example/found.jpg "_qs;
             if (m.name() == u"Nobody") return u"   "_qs;
             return std::nullopt;
         });
    const std::vector<CastPortraitRow> &rows = section.portraits()->rows();
    ASSERT_EQ(rows.size(), 2u);
    // The row number and the cast index are different things: a portrait keeps its member's
    // position in the whole cast, and failures are reported by that index.
    EXPECT_EQ(rows[0].castIndex, 0);
    EXPECT_EQ(rows[0].photoSource, artworkImageSource(u"https://img.example/own.jpg"_qs, 120));
    EXPECT_EQ(rows[0].character, "Paul");
    // Name and character are each wrapped in a first-strong isolate (U+2068) and its end (U+2069),
    // so text in one direction cannot reorder the other. Without a character the plain name is
    // used, as in the next row.
    EXPECT_EQ(rows[0].accessibleName, "\u2068Own\u2069, \u2068Paul\u2069");
    EXPECT_EQ(rows[1].castIndex, 1);
    EXPECT_EQ(rows[1].photoSource, artworkImageSource(u"https://img.example/found.jpg"_qs, 120));
    EXPECT_EQ(rows[1].accessibleName, "Looked Up");
    EXPECT_EQ(pillNames(section), (QStringList{"Nobody", "Synthetic"}));
    EXPECT_EQ(section.pills()->rows()[1].characterLine, "");
    // Two portraits and two pills: the badge counts members whatever form they take.
    EXPECT_EQ(section.state().countText, "4");
    EXPECT_TRUE(section.state().anyCharacter);
    // One character in the cast is enough to make the whole row taller. At text scale 1.0 the
    // height is 148, against 42 + 90 = 132 without character lines.
    EXPECT_EQ(section.rowHeight(section.state().anyCharacter, 1.0), 148);
    // A member without a usable photo still has an entry in the book, an empty string, so the
    // index can be looked up.
    EXPECT_EQ(section.photoBook().castPhotoUrlByIndex.at(2), "");
}

TEST_F(CastSectionTest, APillsCharacterLineIsComposedHereWithTheCharacterIsolated) {
    // An override in the character cannot carry the bullet to the other side of it.
    show({member(u"Ann"_qs, std::nullopt, u" \u202Eeno "_qs), member(u"Bob"_qs, std::nullopt, u" "_qs),
          member(u"Cy"_qs, std::nullopt, u"Hero"_qs)});
    QStringList lines;
    for (const CastPillRow &pill : section.pills()->rows())
        lines << pill.characterLine;
    // The override U+202E inside the first character is closed with U+202C before the isolate
    // ends. The blank character gives an empty line, with no bullet.
    EXPECT_EQ(lines, (QStringList{u" • \u2068\u202Eeno\u202C\u2069"_qs, u""_qs, u" • \u2068Hero\u2069"_qs}));
}

TEST_F(CastSectionTest, AFailedPhotoBecomesAPillUntilItsAddressChanges) {
    QString lookedUp = u"https://img.example/a.jpg"_qs;
    // The variable is captured by reference, so the test changes the lookup's answer while passing
    // the same resolver again.
    const CastPhotoResolver resolve = [&lookedUp](const CastMember &) { return std::optional<QString>(lookedUp); };
    show({member(u"A"_qs), member(u"B"_qs, photo(2))}, resolve);
    ASSERT_EQ(section.portraits()->count(), 2);

    // The argument is a cast index, and the member's name and count stay; just its form changes.
    section.markPhotoFailed(0);
    EXPECT_EQ(section.portraits()->count(), 1);
    EXPECT_EQ(pillNames(section), QStringList{"A"});
    EXPECT_EQ(section.state().countText, "2") << "the badge counts portraits and pills together";

    show({member(u"A"_qs), member(u"B"_qs, photo(2))}, resolve); // a rebuild with the same address
    EXPECT_EQ(pillNames(section), QStringList{"A"});

    // A failure belongs to an address and not to the member for good: the new address drops the
    // mark, so the photo gets another try.
    lookedUp = u"https://img.example/a-later.jpg"_qs;
    show({member(u"A"_qs), member(u"B"_qs, photo(2))}, resolve);
    EXPECT_EQ(section.portraits()->count(), 2);
    EXPECT_EQ(section.pills()->count(), 0);
    EXPECT_FALSE(section.state().pillsShown);
    EXPECT_FALSE(section.photoBook().failedCastPhotoIndexes.contains(0));
}

// A cast of any length costs a bounded view: its first members, a screenful of pills and one pill for the rest.
TEST_F(CastSectionTest, ALongCastKeepsItsFirstMembersAndCountsThePillsPastTheShownOnes) {
    CastMemberList cast;
    for (int n = 0; n < 100'000; ++n)
        cast.push_back(member(u"Extra "_qs + QString::number(n)));
    // One photo near the start shifts the pills by one: they are the members 0, 2, 3 and so on, so
    // the last shown pill has the index kShownCastPills and not one less.
    cast[1] = member(u"Star"_qs, photo(1));
    show(std::move(cast));
    EXPECT_EQ(section.state().countText, QString::number(text::kKeptCastMembers));
    EXPECT_EQ(section.portraits()->count(), 1);
    EXPECT_EQ(section.pills()->count(), text::kShownCastPills);
    EXPECT_EQ(section.pills()->rows().back().name, u"Extra "_qs + QString::number(text::kShownCastPills));
    // The rest is counted from the members kept, less the one portrait and the shown pills; the
    // members cut from the 100,000 are in neither number.
    const int more = static_cast<int>(text::kKeptCastMembers) - 1 - text::kShownCastPills;
    EXPECT_EQ(section.state().morePillsText, u"+"_qs + QString::number(more) + u" more"_qs);

    // A short cast after the long one must clear the text of the counting pill, which would
    // otherwise stay from before.
    show(castWithPhotos(3));
    EXPECT_EQ(section.state().morePillsText, "") << "no pill past the shown ones";
    EXPECT_FALSE(section.state().pillsShown);
}

// A failed photo moves its one member: a row leaves the portraits and one enters the shown pills, neither list is
// rebuilt. Each member that leaves slides another into view, whose photo is then asked for, so the row lets at most
// a screenful of failed members go by itself; past that a failure keeps its place until the user acts (a move of
// the row, a wider row, a photo found later for one more). Under a resting pointer every failure keeps its place
// until the pointer leaves.
TEST_F(CastSectionTest, AFailedPhotoMovesOneMemberAndTheRowSlidesByItselfAtMostAScreenful) {
    CastMemberList cast; // even indexes have photos, odd ones are pills
    for (int n = 0; n < 100; ++n)
        cast.push_back(n % 2 == 0 ? member(u"Actor "_qs + QString::number(n), photo(n))
                                  : member(u"Extra "_qs + QString::number(n)));
    QString found;
    // Only the member at index 1 can gain a photo later, once the test fills the string captured
    // here by reference.
    const CastPhotoResolver resolve = [&found](const CastMember &m) -> std::optional<QString> {
        if (m.name() == u"Extra 1" && !found.isEmpty()) return found;
        return std::nullopt;
    };
    // A portrait is 104 wide with a gap of 16, so one starts each 120 px: the fifth spans 480 to
    // 584 and 536 cuts it. Five is therefore the screenful that limits how many may leave.
    section.setLayoutWidth(536, 2000); // portraits 0 to 4 show, the fifth in part
    show(cast, resolve);
    CastPortraitModel &portraits = *section.portraits();
    CastPillModel &pills = *section.pills();
    const auto isPortrait = [&](int castIndex) { return portraits.rowOf(castIndex) >= 0; };
    ASSERT_EQ(portraits.count(), 50);
    ASSERT_EQ(pills.count(), text::kShownCastPills);
    // Fifty members have no photo and forty pills are shown, which leaves ten.
    EXPECT_EQ(section.state().morePillsText, "+10 more");

    // The spies are attached after the first show, so the filling of the models is not counted.
    QSignalSpy portraitResets(&portraits, &QAbstractItemModel::modelReset);
    QSignalSpy portraitsRemoved(&portraits, &QAbstractItemModel::rowsRemoved);
    QSignalSpy pillResets(&pills, &QAbstractItemModel::modelReset);
    QSignalSpy pillsInserted(&pills, &QAbstractItemModel::rowsInserted);
    section.markPhotoFailed(4);
    EXPECT_EQ(portraitResets.count() + pillResets.count(), 0);
    ASSERT_EQ(portraitsRemoved.count(), 1);
    // The portraits were 0, 2, 4 and on, so member 4 sat in row 2.
    EXPECT_EQ(portraitsRemoved[0][1].toInt(), 2);
    ASSERT_EQ(pillsInserted.count(), 1);
    EXPECT_EQ(pillsInserted[0][1].toInt(), 2) << "between the pills of 3 and 5";
    // The new pill pushes the last shown one out, so the shown number stays at its limit and the
    // count of the rest goes from 10 to 11.
    EXPECT_EQ(pills.count(), text::kShownCastPills);
    EXPECT_EQ(section.state().morePillsText, "+11 more");
    EXPECT_EQ(section.state().countText, "100");

    // This portrait is far out of view, yet its leaving uses up one of the five as well.
    section.markPhotoFailed(98);
    EXPECT_EQ(pillsInserted.count(), 1) << "past the shown pills only the count moves";
    EXPECT_EQ(section.state().morePillsText, "+12 more");

    // Five may go by themselves: 4, 98 and three more; the sixth stays in place.
    for (const int castIndex : {0, 2, 6, 8})
        section.markPhotoFailed(castIndex);
    // The five that left are 4, 98, 0, 2 and 6. Member 8 is marked as failed but keeps its row, so
    // it is now the first portrait.
    EXPECT_FALSE(isPortrait(6));
    EXPECT_TRUE(isPortrait(8)) << "a sixth failure in a row slides nothing further in";
    EXPECT_EQ(portraits.rows().front().castIndex, 8);
    EXPECT_EQ(portraitsRemoved.count(), 5);

    section.userMovedRow(); // 8 goes, four more may
    EXPECT_FALSE(isPortrait(8));
    for (const int castIndex : {10, 12, 14, 16, 18})
        section.markPhotoFailed(castIndex);
    // After the user's move 8, 10, 12, 14 and 16 have left, which is five again, so 18 waits.
    EXPECT_FALSE(isPortrait(16));
    EXPECT_TRUE(isPortrait(18));
    // The wider row raises the limit without resetting the count: five of seven are used, so the
    // waiting 18 leaves at once and 20 takes the last place.
    section.setLayoutWidth(776, 2000); // seven show: two more may go, 18 and one
    EXPECT_FALSE(isPortrait(18));
    section.markPhotoFailed(20);
    section.markPhotoFailed(22);
    EXPECT_FALSE(isPortrait(20));
    EXPECT_TRUE(isPortrait(22));
    EXPECT_EQ(portraitResets.count() + pillResets.count(), 0);
    found = photo(1); // the lookup adds a portrait: one more may go
    show(cast, resolve);
    EXPECT_TRUE(isPortrait(1));
    EXPECT_FALSE(isPortrait(22));

    section.setPointerOverRow(true);
    // Even a move by the user releases nothing while the pointer rests on the row; both failures
    // leave when it goes.
    section.userMovedRow();
    section.markPhotoFailed(26);
    section.markPhotoFailed(28);
    EXPECT_TRUE(isPortrait(26) && isPortrait(28)) << "under the pointer";
    section.setPointerOverRow(false);
    EXPECT_FALSE(isPortrait(26) || isPortrait(28));
    EXPECT_EQ(pills.rows().front().castIndex, 0);
    EXPECT_EQ(portraitResets.count(), 0);

    // An item counts as visible when it starts before the right edge. At offset 64 the edge is
    // 600, just where item 5 starts, so 4 is last; one pixel more brings 5 in. A row without width
    // shows none, hence -1.
    for (const auto &[offset, width, last] : std::initializer_list<std::tuple<double, double, int>>{
             {0, 536, 4}, {0, 480, 3}, {0, 0, -1}, {120, 480, 4}, {64, 536, 4}, {65, 536, 5}}) {
        SCOPED_TRACE(::testing::Message() << offset << " " << width);
        EXPECT_EQ(geometry::lastVisibleItem(offset, width), last);
    }
    // Counts partly shown portraits too: 480 holds four exactly and 536 begins a fifth. The result
    // never falls below one, even for a zero or negative width.
    for (const auto &[width, shown] :
         std::initializer_list<std::pair<double, int>>{{536, 5}, {480, 4}, {104, 1}, {0, 1}, {-64, 1}}) {
        SCOPED_TRACE(width);
        EXPECT_EQ(geometry::portraitsShown(width), shown);
    }
}

// The row builds only the portraits in view, so each portrait hands out its photo: one that slides in after another
// left and one that a later lookup adds load as soon as they show. The lookup's portrait joins the row as one row,
// and the portraits already there keep their delegates and photos.
TEST_F(CastSectionTest, EveryPortraitHandsOutItsPhotoAndOneFoundLaterJoinsAsOneRow) {
    QString found;
    const CastPhotoResolver resolve = [&found](const CastMember &m) -> std::optional<QString> {
        if (m.name() == u"Pending" && !found.isEmpty()) return found;
        return std::nullopt;
    };
    CastMemberList cast = castWithPhotos(12);
    cast[2] = member(u"Pending"_qs);
    section.setLayoutWidth(536, 2000); // five show
    show(cast, resolve);
    CastPortraitModel &portraits = *section.portraits();
    // Goes through the model's role as a delegate would, and gives a readable text for a member
    // that has no portrait, so a failed comparison explains itself.
    const auto photoOf = [&](int castIndex) {
        const int row = portraits.rowOf(castIndex);
        return row < 0 ? u"(no portrait)"_qs
                       : portraits.data(portraits.index(row), CastPortraitModel::PhotoSourceRole).toString();
    };
    // The row shows 0, 1, 3, 4 and 5 at first, so 6 and 11 are out of view and must have their
    // photo address all the same.
    for (const int castIndex : {0, 5, 6, 11}) {
        SCOPED_TRACE(castIndex);
        EXPECT_EQ(photoOf(castIndex), artworkImageSource(photo(castIndex), 120));
    }

    section.markPhotoFailed(0);
    // With 0 gone the five in view are 1, 3, 4, 5 and 6.
    ASSERT_EQ(portraits.rows()[4].castIndex, 6);
    EXPECT_EQ(photoOf(6), artworkImageSource(photo(6), 120)) << "slid into view";

    QSignalSpy resets(&portraits, &QAbstractItemModel::modelReset);
    QSignalSpy inserted(&portraits, &QAbstractItemModel::rowsInserted);
    QSignalSpy changed(&portraits, &QAbstractItemModel::dataChanged);
    found = photo(2);
    show(cast, resolve);
    EXPECT_EQ(resets.count(), 0);
    ASSERT_EQ(inserted.count(), 1);
    EXPECT_EQ(inserted[0][1].toInt(), 1) << "after the portrait of 1";
    EXPECT_EQ(inserted[0][2].toInt(), 1);
    EXPECT_EQ(changed.count(), 0) << "the others stay as they were";
    EXPECT_EQ(photoOf(2), artworkImageSource(photo(2), 120));

    // This spy starts here so that the earlier removal of member 0 does not count.
    QSignalSpy removed(&portraits, &QAbstractItemModel::rowsRemoved);
    found.clear(); // the lookup no longer offers it (switched off in the preferences)
    show(cast, resolve);
    ASSERT_EQ(removed.count(), 1);
    EXPECT_EQ(removed[0][1].toInt(), 1);
    // The width asked for follows the screen's ratio, 80 * 2 = 160, so each row reports a change
    // of data while the rows themselves stay.
    section.setDevicePixelRatio(2);
    EXPECT_EQ(resets.count(), 0);
    EXPECT_EQ(changed.count(), portraits.count()) << "each photo at its new width";
    EXPECT_EQ(photoOf(11), artworkImageSource(photo(11), 160));
}

TEST_F(CastSectionTest, ArrowsFollowTheOverflowUntilTheRowIsMeasured) {
    struct Case {
        int portraits;
        double contentWidth;
        bool shown;
    };
    // Four portraits need 464 px. At 462 the overflow of 2 px is tolerated, at 460 the 4 px bring
    // the arrows.
    const Case cases[] = {{3, 400, false}, {4, 462, false}, {4, 460, true}, {0, 10, false}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.portraits);
        // A new view model for each case, so no scroll position carries over. Until metrics
        // arrive, the row is taken to be at its start: next is enabled when it overflows, previous
        // is not.
        CastSectionViewModel fresh(english);
        fresh.setLayoutWidth(c.contentWidth, 2000);
        CastSectionInputs inputs;
        inputs.castMembers = castWithPhotos(c.portraits);
        fresh.setInputs(inputs);
        EXPECT_EQ(fresh.state().arrowsShown, c.shown);
        EXPECT_FALSE(fresh.state().previousEnabled);
        EXPECT_EQ(fresh.state().nextEnabled, c.shown);
    }
    EXPECT_EQ(geometry::naturalWidth(3), 344);
    EXPECT_EQ(geometry::naturalWidth(4), 464);
    // A missing or infinite content width falls back to the window's width less 64, here 1000 - 64
    // = 936.
    EXPECT_EQ(geometry::availableWidth(std::nullopt, 1000), 936);
    EXPECT_EQ(geometry::availableWidth(std::numeric_limits<double>::infinity(), 1000), 936);

    // Unbounded content falls back to the window less its margins.
    section.setLayoutWidth(-1, 525);
    show(castWithPhotos(4));
    EXPECT_TRUE(section.state().arrowsShown);
    section.setLayoutWidth(-1, 530);
    EXPECT_FALSE(section.state().arrowsShown);

    section.setLayoutWidth(460, 2000);
    section.updateScrollMetrics(0, 4);
    EXPECT_FALSE(section.state().previousEnabled);
    EXPECT_TRUE(section.state().nextEnabled);
    // Offset 3 of 4 is more than 2 px from the start and less than 2 px from the end, so the two
    // arrows swap.
    section.updateScrollMetrics(3, 4);
    EXPECT_TRUE(section.state().previousEnabled);
    EXPECT_FALSE(section.state().nextEnabled) << "within 2 px of the end";
    section.setLayoutWidth(470, 2000); // no longer overflowing, but scrolled: the arrows stay
    EXPECT_TRUE(section.state().arrowsShown);
}

// The member names in order decide whether this is still the same cast; a new character does not
// make it another one.
TEST_F(CastSectionTest, SameNamesKeepMarksAndOffsetAChangedNameResetsThem) {
    show(castWithPhotos(4));
    section.markPhotoFailed(1);
    section.updateScrollMetrics(100, 200);
    QSignalSpy reset(&section, &CastSectionViewModel::rowResetRequested);

    CastMemberList sameNames = castWithPhotos(4);
    sameNames[3] = member(u"Actor 3"_qs, photo(3), u"Someone"_qs);
    show(sameNames);
    EXPECT_EQ(reset.count(), 0);
    EXPECT_TRUE(section.photoBook().failedCastPhotoIndexes.contains(1));
    // The offset of 100 was kept, since previous is enabled only away from the start.
    EXPECT_TRUE(section.state().previousEnabled);

    CastMemberList renamed = castWithPhotos(4);
    renamed[2] = member(u"Another"_qs, photo(2));
    show(renamed);
    EXPECT_EQ(reset.count(), 1);
    EXPECT_TRUE(section.photoBook().failedCastPhotoIndexes.empty());
    // The photo of member 1 has the same address as before, but its failure mark went with the old
    // cast, so it is a portrait again.
    EXPECT_EQ(section.portraits()->count(), 4);
    EXPECT_FALSE(section.state().previousEnabled);

    show(castWithPhotos(3));
    EXPECT_EQ(reset.count(), 2) << "a shorter list differs too";
}

TEST_F(CastSectionTest, MediaPanelOpensOnRequestAndClosesOnlyForItsOwnFacts) {
    CastSectionInputs inputs;
    // A container alone shows neither the panel nor the section, though it does get a chip once
    // other facts open the panel.
    inputs.technicalSpecs = specs({.container = u"mkv"_qs});
    section.setInputs(inputs);
    EXPECT_FALSE(section.state().mediaShown);
    EXPECT_FALSE(section.state().hasAnyContent);

    inputs.technicalSpecs = specs({.width = 1920,
                                   .height = 1080,
                                   .videoCodec = u"hevc"_qs,
                                   .audioCodec = u"aac"_qs,
                                   .audioChannels = 2,
                                   .container = u"mkv"_qs,
                                   .bitrateKbps = 2500});
    inputs.director = u"Denis"_qs;
    inputs.country = u"US"_qs;
    section.setInputs(inputs);
    EXPECT_TRUE(section.state().mediaShown);
    EXPECT_FALSE(section.state().mediaExpanded);
    // Chips are built only for an open panel, so a closed one has an empty list.
    EXPECT_TRUE(section.state().chips.isEmpty());

    section.toggleMediaInfo();
    ASSERT_TRUE(section.state().mediaExpanded);
    QStringList kinds;
    for (const QVariant &chip : section.state().chips)
        kinds << chip.toMap().value("kind").toString();
    EXPECT_EQ(kinds, (QStringList{"resolution", "codec", "audio", "bitrate", "container"}));
    const QString resolution = section.state().chips[0].toMap().value("text").toString();
    EXPECT_TRUE(resolution.endsWith(u" (1920×1080)")) << resolution.toStdString();
    EXPECT_EQ(section.state().chips[4].toMap().value("text").toString(), "MKV");

    inputs.country = u"FR"_qs;
    // The audio fields and the container are dropped here too, and the panel still stays open.
    inputs.technicalSpecs = specs({.width = 1920, .height = 1080, .videoCodec = u"hevc"_qs, .bitrateKbps = 900});
    section.setInputs(inputs);
    EXPECT_TRUE(section.state().mediaExpanded) << "country and bitrate changes keep it open";

    struct Change {
        const char *what;
        std::function<void(CastSectionInputs &)> apply;
    };
    const Change changes[] = {
        {"director", [](CastSectionInputs &i) { i.director = u"Ridley"_qs; }},
        {"release date", [](CastSectionInputs &i) { i.releaseDate = u"2021-10-22"_qs; }},
        {"resolution",
         [](CastSectionInputs &i) {
             i.technicalSpecs = specs({.width = 1280, .height = 720, .videoCodec = u"hevc"_qs});
         }},
        {"codec",
         [](CastSectionInputs &i) {
             i.technicalSpecs = specs({.width = 1920, .height = 1080, .videoCodec = u"h264"_qs});
         }},
    };
    for (const Change &change : changes) {
        SCOPED_TRACE(change.what);
        // Going back to the base inputs may itself close the panel, since it undoes the previous
        // case's change. The panel is therefore opened after this call, and only if it is closed,
        // because the toggle would otherwise shut it.
        section.setInputs(inputs);
        if (!section.state().mediaExpanded) section.toggleMediaInfo();
        CastSectionInputs next = inputs;
        change.apply(next);
        section.setInputs(next);
        EXPECT_FALSE(section.state().mediaExpanded);
    }
}

TEST_F(CastSectionTest, InfoStripListsTrimmedFactsInOrder) {
    CastSectionInputs inputs;
    inputs.director = u" Denis Villeneuve "_qs;
    inputs.country = u"   "_qs;
    inputs.releaseDate = u"2021-10-22"_qs;
    const QVariantList items = CastSectionRules::infoStripItems(inputs, english.localizations());
    // The blank country leaves no entry behind, so the release date directly follows the director.
    ASSERT_EQ(items.size(), 2);
    EXPECT_EQ(items[0].toMap().value("label").toString(), "Director");
    EXPECT_EQ(items[0].toMap().value("value").toString(), "Denis Villeneuve");
    EXPECT_EQ(items[1].toMap().value("label").toString(), "Release Date");
}

TEST_F(CastSectionTest, WheelArrowsAndMetricsGeometry) {
    struct Wheel {
        double offset, max, dx, dy;
        std::optional<double> target;
    };
    // The larger delta by size is added to the offset and the sum is kept between 0 and max: 100 +
    // 40 = 140, and 480 + 60 stops at 500. No target means the row would not move, so the wheel
    // event is not needed here.
    const Wheel wheels[] = {
        {100, 500, 40, -10, 140}, // the larger horizontal delta
        {100, 500, 10, -10, 90},  // a tie goes to the vertical delta
        {100, 500, 0, 0, std::nullopt},
        {100, 500, 0.4, 0, std::nullopt}, // half a pixel or less stays
        {480, 500, 0, 60, 500},           // clamped at the end
        {10, 500, -80, 0, 0},
        {0, 0, 50, 0, std::nullopt}, // nothing to scroll
        {500, 500, 30, 0, std::nullopt},
    };
    for (const Wheel &w : wheels) {
        SCOPED_TRACE(::testing::Message() << w.offset << " " << w.dx << " " << w.dy);
        EXPECT_EQ(geometry::wheelTarget(w.offset, w.max, w.dx, w.dy), w.target);
    }
    // The view model turns a missing target into -1, which no real offset can be.
    EXPECT_EQ(section.wheelTarget(0, 0, 10, 0), -1);
    // An arrow moves the row by 360, three portraits with their gaps, and stops at either end: 100
    // - 360 gives 0 and 900 + 360 gives 1000.
    EXPECT_EQ(geometry::arrowTarget(100, 1000, true), 460);
    EXPECT_EQ(geometry::arrowTarget(100, 1000, false), 0);
    EXPECT_EQ(geometry::arrowTarget(900, 1000, true), 1000);
    // Exactly 2 px from an end still counts as being at it: offset 2 leaves previous off, and 98
    // of 100 leaves next off.
    EXPECT_EQ(geometry::scrollFlags(2, 100), (geometry::ScrollFlags{false, true}));
    EXPECT_EQ(geometry::scrollFlags(2.5, 100), (geometry::ScrollFlags{true, true}));
    EXPECT_EQ(geometry::scrollFlags(98, 100), (geometry::ScrollFlags{true, false}));

    // The width is 80 times the ratio, held between 120 and 240: 1.25 would give 100 and is
    // raised, 1.6 gives 128, and 4 would give 320 and is cut.
    for (const auto &[ratio, width] : std::initializer_list<std::pair<double, int>>{
             {0, 120}, {1, 120}, {1.25, 120}, {1.6, 128}, {2, 160}, {3, 240}, {4, 240}}) {
        SCOPED_TRACE(ratio);
        EXPECT_EQ(geometry::photoDecodeWidth(ratio), width);
    }
    // Only the text part grows with the scale; the 90 px beside it stay fixed.
    EXPECT_EQ(geometry::rowHeight(false, 1.5), 42 * 1.5 + 90);
}

} // namespace
} // namespace nimbral
