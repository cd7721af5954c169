/*
 * Turns saved resume points into the cards of the continue-watching strip and compares what comes
 * out. The first tests pass one entry at a time to continueWatchingCard and look at its texts,
 * progress and poster source. The later ones drive ContinueWatchingModel, where setEntries has to
 * carry rows over by key and remove has to reach the controller the model was built on. Removal
 * goes on in detached tasks, so their count must fall to zero before a result is read.
 */
#include "core/async/run_detached.h"
#include "presentation/theme/l10n_bridge.h"
#include "presentation/widgets/home/continue_watching_model.h"
#include "support/controller/controller_rig.h"
#include "support/qstring_print.h"
#include "support/run_task.h"

#include <QAbstractItemModelTester>
#include <QSignalSpy>
#include <gtest/gtest.h>

namespace nimbral {
namespace {

ContinueWatchingEntry entry(const QString &key, ContinueWatchingEntry::Fields fields = {}) {
    // The key argument replaces whatever contentKey the fields held, so one set of fields can
    // serve several entries.
    fields.contentKey = key;
    // An empty title is filled from the key, so "movie:a" is titled "Title movie:a"; a title the
    // caller has set stays.
    if (fields.title.isEmpty()) fields.title = QStringLiteral("Title ") + key;
    return ContinueWatchingEntry(std::move(fields));
}

// 600 of 2400 seconds gives "10:00 / 40:00", a progress of 0.25 and 1800 seconds, or 30 minutes,
// left. Season and number are optional so that a case can leave one out.
ContinueWatchingEntry episode(const QString &key, std::optional<int64_t> season, std::optional<int64_t> number) {
    ContinueWatchingEntry::Fields fields;
    fields.kind = ContinueWatchingKind::episode;
    fields.seriesName = QStringLiteral("The Show");
    fields.title = QStringLiteral("Pilot");
    fields.seasonNumber = season;
    fields.episodeNumber = number;
    fields.positionSeconds = 600;
    fields.durationSeconds = 2400;
    return entry(key, std::move(fields));
}

class ContinueWatchingModelTest : public ::testing::Test {
protected:
    // Runs before the fixture's members are destroyed, so detached work can end while the rig
    // still exists.
    void TearDown() override {
        testing::spinUntil([] { return async::runningDetachedTasks() == 0; });
    }

    testing::ControllerRig rig;
    L10nBridge l10n{QLocale(QLocale::English)};
};

TEST_F(ContinueWatchingModelTest, CardsShowTheEntryTexts) {
    // With no duration set there is no total to show: 300 seconds reads "At 05:00", and the
    // progress is a fixed 0.35, which the last case also gets at position zero.
    ContinueWatchingEntry::Fields unknownDuration;
    unknownDuration.category = QStringLiteral("Drama");
    unknownDuration.positionSeconds = 300;
    unknownDuration.posterUrl = QStringLiteral("https://posters.example.test/a.jpg");
    ContinueWatchingEntry::Fields blankPoster;
    // A poster address that is present but empty is not the same as an unset one, yet it must give
    // no image source either.
    blankPoster.posterUrl = QString();

    struct Case {
        ContinueWatchingEntry entry;
        QString heading, subtitle, badge, summary;
        double progress;
        bool isEpisode, hasPoster;
    };
    // Season 1 and number 5 make the badge "S01E05"; without a season the badge falls back to "Ep
    // 5". The subtitle is that same badge followed by the episode title, while a movie shows its
    // category there, or nothing.
    const Case cases[] = {
        {entry("movie:a", unknownDuration), "Title movie:a", "Drama", "", "At 05:00", 0.35, false, true},
        {episode("episode:s:1", 1, 5), "The Show", "S01E05 \u00b7 Pilot", "S01E05", "10:00 / 40:00 (30m left)", 0.25,
         true, false},
        {episode("episode:s:2", std::nullopt, 5), "The Show", "Ep 5 \u00b7 Pilot", "Ep 5", "10:00 / 40:00 (30m left)",
         0.25, true, false},
        {entry("movie:b", blankPoster), "Title movie:b", "", "", "At 00:00", 0.35, false, false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.entry.contentKey().toStdString());
        const ContinueWatchingCard card = continueWatchingCard(c.entry, l10n.localizations());
        EXPECT_EQ(card.key, c.entry.contentKey());
        EXPECT_EQ(card.heading, c.heading);
        EXPECT_EQ(card.subtitle, c.subtitle);
        EXPECT_EQ(card.badge, c.badge);
        EXPECT_EQ(card.summary, c.summary);
        EXPECT_DOUBLE_EQ(card.progress, c.progress);
        EXPECT_EQ(card.isEpisode, c.isEpisode);
        EXPECT_EQ(card.posterSource.startsWith("image://art/260/"), c.hasPoster);
    }
}

// The words around the clock times are the player's, so they follow the interface language.
TEST_F(ContinueWatchingModelTest, TheProgressSummarySpeaksTheInterfaceLanguage) {
    ContinueWatchingEntry::Fields unknownDuration;
    unknownDuration.positionSeconds = 300;
    struct Case {
        QLocale::Language language;
        ContinueWatchingEntry entry;
        const char *summary;
    };
    // The Arabic text wraps the two clock times in a left-to-right isolate, U+2066 to U+2069, so
    // that position and duration keep their order inside a right-to-left sentence.
    const Case cases[] = {
        {QLocale::Arabic, entry("movie:a", unknownDuration), "عند 05:00"},
        {QLocale::Arabic, episode("episode:s:1", 1, 5), "\u206610:00 / 40:00\u2069 (متبقي 30 د)"},
        {QLocale::German, entry("movie:a", unknownDuration), "Bei 05:00"},
        {QLocale::German, episode("episode:s:1", 1, 5), "10:00 / 40:00 (Noch 30 Min.)"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.summary);
        const L10nBridge bridge{QLocale(c.language)};
        EXPECT_EQ(continueWatchingCard(c.entry, bridge.localizations()).summary, QString::fromUtf8(c.summary));
    }
}

TEST_F(ContinueWatchingModelTest, UpdatesKeepCardsByKeyWithoutAReset) {
    ContinueWatchingModel model(rig.build());
    // Checks the model's signals against its rows during each update and aborts the test at the
    // first mismatch.
    QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::Fatal);
    QSignalSpy resets(&model, &QAbstractItemModel::modelReset);
    EXPECT_EQ(model.count(), 0);

    model.setEntries({entry("a"), entry("b"), entry("c")}, l10n.localizations());
    // Persistent indexes follow their rows only through announced moves and removals, so they show
    // whether the model kept a card or rebuilt it: "c" must go from row 2 to row 0, and the index
    // of "b" must become invalid.
    const QPersistentModelIndex c(model.index(2));
    const QPersistentModelIndex b(model.index(1));

    // "c" moves to the front, "b" goes, "d" arrives, "a" changes its text.
    ContinueWatchingEntry::Fields renamed;
    renamed.title = QStringLiteral("Renamed");
    model.setEntries({entry("c"), entry("d"), entry("a", renamed)}, l10n.localizations());

    QStringList keys;
    for (int row = 0; row < model.rowCount(); ++row)
        keys << model.cardAt(row)->key;
    EXPECT_EQ(keys, (QStringList{"c", "d", "a"}));
    EXPECT_EQ(c.row(), 0);
    EXPECT_FALSE(b.isValid());
    EXPECT_EQ(model.data(model.index(2), ContinueWatchingModel::HeadingRole), "Renamed");
    EXPECT_EQ(model.texts().count, "3");
    EXPECT_EQ(resets.count(), 0);

    model.setEntries({}, l10n.localizations());
    EXPECT_EQ(model.count(), 0);
}

TEST_F(ContinueWatchingModelTest, ActionsReachTheControllerWithTheEntry) {
    testing::PlayerControllerPeer &controller = rig.build();
    const ContinueWatchingEntry kept = entry(ContinueWatchingEntry::movieKey(u"m1"));
    const ContinueWatchingEntry removed = entry(ContinueWatchingEntry::movieKey(u"m2"));
    controller.m_continueWatchingByKey.insertOrAssign(kept.contentKey(), kept);
    controller.m_continueWatchingByKey.insertOrAssign(removed.contentKey(), removed);
    ContinueWatchingModel model(controller);
    // The model is filled by hand here, so the outcome of a removal is read from the controller
    // and not from the model's rows.
    model.setEntries(*controller.continueWatchingEntries(), l10n.localizations());
    ASSERT_EQ(model.count(), 2);

    model.remove(removed.contentKey());
    // A key that no entry has must leave the stored entries as they are.
    model.remove(QStringLiteral("movie:unknown"));
    ASSERT_TRUE(testing::spinUntil([] { return async::runningDetachedTasks() == 0; }));
    QStringList left;
    for (const ContinueWatchingEntry &e : *controller.continueWatchingEntries())
        left << e.contentKey();
    EXPECT_EQ(left, QStringList{kept.contentKey()});
}

} // namespace
} // namespace nimbral
