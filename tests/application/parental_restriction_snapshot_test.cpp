#include "application/parental_restriction_snapshot.h"

#include <QString>
#include <gtest/gtest.h>

#include <array>
#include <initializer_list>

namespace nimbral {
namespace {

ParentalRestrictionSnapshot snapshot(bool active, bool unlocked, bool blockAdult,
                                     std::initializer_list<const char *> lockedKeys) {
    ParentalRestrictionSnapshot::Fields fields;
    fields.parentalControlActive = active;
    fields.sessionUnlocked = unlocked;
    fields.blockAdultCategories = blockAdult;
    for (const char *key : lockedKeys)
        fields.lockedCategoryKeys.insert(QString::fromUtf8(key));
    return ParentalRestrictionSnapshot(std::move(fields));
}

enum class Kind { channel, movie, series };

bool isRestricted(const ParentalRestrictionSnapshot &parental, Kind kind, const char *category, const char *name) {
    const QString categoryText = QString::fromUtf8(category);
    const QString nameText = QString::fromUtf8(name);
    switch (kind) {
    case Kind::channel:
        return parental.isChannelRestricted(Channel(Channel::Fields{.name = nameText, .group = categoryText}));
    case Kind::movie:
        return parental.isMovieRestricted(VodItem(VodItem::Fields{.name = nameText, .category = categoryText}));
    case Kind::series:
        return parental.isSeriesRestricted(SeriesItem(SeriesItem::Fields{.name = nameText, .category = categoryText}));
    }
    return false;
}

TEST(ParentalRestrictionSnapshotTest, ItemsAreHiddenByTheirSectionsLocksOrAdultTextOnlyWhileLocked) {
    const std::initializer_list<const char *> locks{"liveTv:Kids", "movies:Horror", "series:Drama", "liveTv:__all__",
                                                    "movies:__recent__"};
    const std::array<ParentalRestrictionSnapshot, 5> snapshots{
        snapshot(false, false, true, locks), // parental control off
        snapshot(true, true, true, locks),   // PIN entered in this run
        snapshot(true, false, false, locks), // locked, adult blocking off
        snapshot(true, false, true, {}),     // locked, adult blocking only
        snapshot(true, false, true, locks),  // locked, both
    };
    struct Case {
        Kind kind;
        const char *category;
        const char *name;
        std::array<bool, 5> expected;
    };
    const Case cases[] = {
        {Kind::channel, "Kids", "Cartoons", {false, false, true, false, true}},
        {Kind::channel, "News", "XXX Night", {false, false, false, true, true}}, // adult name, innocent group
        {Kind::channel, "Adult [18+]", "Late Show", {false, false, false, true, true}},
        {Kind::channel, "Horror", "Scream TV", {false, false, false, false, false}}, // a movie lock only
        {Kind::channel, "__all__", "Anything", {false, false, false, false, false}}, // built-in ids never lock
        {Kind::channel, "kids", "Lower Case", {false, false, false, false, false}},  // keys match exactly
        {Kind::movie, "Horror", "It", {false, false, true, false, true}},
        {Kind::movie, "Kids", "Cars", {false, false, false, false, false}}, // a live TV lock only
        {Kind::movie, "Cinema", "Erotica Nights", {false, false, false, true, true}},
        {Kind::movie, "__recent__", "Recent", {false, false, false, false, false}},
        {Kind::movie, "Sussex", "Essex Stories", {false, false, false, false, false}}, // no keyword as a token
        {Kind::series, "Drama", "Lost", {false, false, true, false, true}},
        {Kind::series, "Porn", "Show", {false, false, false, true, true}},
        {Kind::series, "Comedy", "Adults Only", {false, false, false, true, true}},
    };
    for (const Case &c : cases) {
        for (std::size_t s = 0; s < snapshots.size(); ++s) {
            SCOPED_TRACE(std::string(c.category) + " / " + c.name + ", snapshot " + std::to_string(s));
            EXPECT_EQ(isRestricted(snapshots[s], c.kind, c.category, c.name), c.expected[s]);
        }
    }
}

TEST(ParentalRestrictionSnapshotTest, ManualLocksIgnoreTheSessionAndTheGuideSharesLiveTvKeys) {
    const ParentalRestrictionSnapshot off = snapshot(false, true, false, {"liveTv:Kids", "series:Kids"});
    EXPECT_TRUE(off.isCategoryManuallyLocked(ContentSection::liveTv, u"Kids"));
    EXPECT_TRUE(off.isCategoryManuallyLocked(ContentSection::tvGuide, u"Kids"));
    EXPECT_TRUE(off.isCategoryManuallyLocked(ContentSection::series, u"Kids"));
    EXPECT_FALSE(off.isCategoryManuallyLocked(ContentSection::movies, u"Kids"));
    EXPECT_FALSE(off.restricts());

    EXPECT_EQ(ParentalRestrictionSnapshot::categoryLockKey(ContentSection::tvGuide, u"a:b"), u"liveTv:a:b");
    EXPECT_EQ(ParentalRestrictionSnapshot::categoryLockKey(ContentSection::movies, u""), u"movies:");
}

TEST(ParentalRestrictionSnapshotTest, TheLockedIdsOfASectionAreExactlyThoseThatTestAsLocked) {
    const ParentalRestrictionSnapshot parental =
        snapshot(true, false, false,
                 {"liveTv:Kids", "liveTv:__all__", "liveTv:", "liveTv:a:b", "movies:Kids", "liveTvX:Y",
                  "series:__favorites__", "Kids", "tvGuide:News"});
    EXPECT_EQ(parental.manuallyLockedCategoryIds(ContentSection::liveTv), (QStringList{u"Kids"_qs, u""_qs, u"a:b"_qs}));
    EXPECT_EQ(parental.manuallyLockedCategoryIds(ContentSection::tvGuide),
              parental.manuallyLockedCategoryIds(ContentSection::liveTv));
    EXPECT_EQ(parental.manuallyLockedCategoryIds(ContentSection::movies), QStringList{u"Kids"_qs});
    EXPECT_TRUE(parental.manuallyLockedCategoryIds(ContentSection::series).isEmpty());

    for (const ContentSection section :
         {ContentSection::liveTv, ContentSection::movies, ContentSection::series, ContentSection::tvGuide}) {
        const QStringList ids = parental.manuallyLockedCategoryIds(section);
        for (const char16_t *id : {u"Kids", u"", u"a:b", u"__all__", u"Y", u"__favorites__", u"News", u"b"}) {
            SCOPED_TRACE(QString::fromUtf16(id).toStdString());
            EXPECT_EQ(ids.contains(QString::fromUtf16(id)), parental.isCategoryManuallyLocked(section, id));
        }
    }
}

TEST(ParentalRestrictionSnapshotTest, SnapshotsHideTheSameItemsOnlyUnderTheSameEffectiveRule) {
    struct Case {
        const char *label;
        ParentalRestrictionSnapshot a;
        ParentalRestrictionSnapshot b;
        bool same;
    };
    const Case cases[] = {
        {"both off, other locks", snapshot(false, false, true, {"liveTv:A"}), snapshot(false, false, false, {}), true},
        {"unlocked equals off", snapshot(true, true, true, {"liveTv:A"}), snapshot(false, false, true, {}), true},
        {"locked and off", snapshot(true, false, false, {}), snapshot(false, false, false, {}), false},
        {"other adult blocking", snapshot(true, false, true, {}), snapshot(true, false, false, {}), false},
        {"other locks", snapshot(true, false, true, {"liveTv:A"}), snapshot(true, false, true, {"liveTv:B"}), false},
        {"same locks", snapshot(true, false, true, {"liveTv:A"}), snapshot(true, false, true, {"liveTv:A"}), true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.label);
        EXPECT_EQ(c.a.hidesSameAs(c.b), c.same);
        EXPECT_EQ(c.b.hidesSameAs(c.a), c.same);
    }
}

} // namespace
} // namespace nimbral
