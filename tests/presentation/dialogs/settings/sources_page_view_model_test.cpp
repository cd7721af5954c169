/*
 * Covers the Sources page at two levels. The plain state tests feed hand-built inputs to
 * computeSourcesPage and check labels, counts and button visibility without a controller. The
 * fixture tests run the page's actions as coroutines over a controller, holding a vault save or a
 * controller seam so that the busy state can be seen halfway, then releasing it and running the
 * task to its end. A hold has to be released before its task is run, or the task could not finish.
 * Which card is busy is kept by the window, and so are the notices.
 */
#include "presentation/dialogs/settings/sources_page_view_model.h"

#include "l10n/app_localizations_delegate.h"
#include "presentation/dialogs/settings/notice_service.h"
#include "presentation/dialogs/settings/settings_window_fixture.h"
#include "presentation/dialogs/settings/source_cards_model.h"
#include "support/controller/document_builder.h"
#include "support/controller/saved_source_fixtures.h"
#include "support/qstring_print.h"

namespace nimbral {
namespace {

using testing::savedRecord;
using testing::SettingsWindowFixture;

// Builds a record field by field where a test needs a chosen name and kind. Passing false for
// remember gives a record that is not kept on the device, which its card reports as session-only.
SavedSourceRecord namedRecord(const QString &id, const QString &name, SavedSourceKind kind, bool remember = true) {
    SavedSourceRecord::Fields fields;
    fields.sourceId = id;
    fields.playlistName = name;
    fields.kind = kind;
    fields.sanitizedOriginSummary = QStringLiteral("HTTP \u2022 provider.example");
    fields.rememberOnDevice = remember;
    return SavedSourceRecord(fields);
}

class SourcesPageViewModelTest : public SettingsWindowFixture {
protected:
    // Goes through the fixture's window, so the tests call it after open().
    SourcesPageViewModel &page() { return *window->sourcesPage(); }
    const SourceCardState &card(std::size_t row) { return page().state().cards.at(row); }
};

TEST(SourcesPageStateTest, RefreshButtonAndCardsFollowTheController) {
    const auto english = AppLocalizationsDelegate().load(QLocale(QLocale::English));
    const SavedSourceRecord active = namedRecord("src_a", "Home", SavedSourceKind::xtream);
    const SavedSourceRecord other = namedRecord("src_b", "Kids", SavedSourceKind::m3uUrl, false);

    // With default inputs there is no source, no active record and no descriptor, so the page
    // offers neither the guide card nor a refresh.
    SourcesPageInputs empty;
    SourcesPageState state = computeSourcesPage(empty, *english);
    EXPECT_TRUE(state.cards.empty());
    EXPECT_FALSE(state.showsGuideCard) << "no active record";
    EXPECT_FALSE(state.showsRefresh);
    empty.hasActiveDescriptor = true;
    EXPECT_TRUE(computeSourcesPage(empty, *english).showsRefresh) << "an active descriptor alone offers a refresh";

    SourcesPageInputs inputs;
    // The two records differ in kind and in being remembered, so each card's label and
    // session-only flag can be told apart. Only the id src_a decides which card is active.
    inputs.sources = {active, other};
    inputs.activeSourceId = QStringLiteral("src_a");
    inputs.activeRecord = active;
    state = computeSourcesPage(inputs, *english);
    ASSERT_EQ(state.cards.size(), 2u);
    EXPECT_TRUE(state.cards[0].isActive);
    EXPECT_EQ(state.cards[0].kindLabel, QStringLiteral("Xtream Codes"));
    EXPECT_EQ(state.cards[0].countsLine, QString()) << "no document loaded";
    EXPECT_FALSE(state.cards[0].sessionOnly);
    EXPECT_FALSE(state.cards[1].isActive);
    EXPECT_EQ(state.cards[1].kindLabel, QStringLiteral("M3U URL"));
    EXPECT_TRUE(state.cards[1].sessionOnly);
    EXPECT_EQ(state.guideSubtitle,
              QStringLiteral("Uses your provider guide automatically. You can also connect a custom XMLTV guide URL."));
    EXPECT_TRUE(state.showsRefresh);
    EXPECT_EQ(state.refreshLabel, QStringLiteral("Refresh Active Source"));

    // The three numbers are live channels, movies and series in that order. They describe the
    // loaded document, so they appear on the active card and the other card's line stays empty.
    inputs.counts = SourcesPageInputs::Counts{3, 2, 1};
    EXPECT_EQ(computeSourcesPage(inputs, *english).cards[0].countsLine,
              QStringLiteral("3 Live \u2022 2 Movies \u2022 1 Series"));
    EXPECT_EQ(computeSourcesPage(inputs, *english).cards[1].countsLine, QString());

    // A background refresh keeps the button and changes its label. The flag stays set for the next
    // step, which shows that a foreground import hides the button even while a background refresh
    // is running.
    inputs.isBackgroundRefreshing = true;
    state = computeSourcesPage(inputs, *english);
    EXPECT_TRUE(state.showsRefresh);
    EXPECT_TRUE(state.refreshing);
    EXPECT_EQ(state.refreshLabel, QStringLiteral("Refreshing..."));
    inputs.isPlaylistLoading = true;
    EXPECT_FALSE(computeSourcesPage(inputs, *english).showsRefresh) << "a foreground import hides it";
}

TEST(SourcesPageStateTest, AnM3uGuideCardNamesThePlaylistInEnglishInEveryLanguage) {
    SourcesPageInputs inputs;
    // An active record is enough for the guide subtitle; the list of sources and the active id
    // stay empty.
    inputs.activeRecord = namedRecord("src_k", "Kids", SavedSourceKind::m3uFile);
    // The expected text is the same English sentence for all nine languages, Arabic included. The
    // characters U+2068 and U+2069 isolate the playlist name, so a name in another writing
    // direction does not reorder the sentence around it.
    for (const char *code : {"en", "fr", "es", "de", "tr", "it", "nl", "pt", "ar"}) {
        SCOPED_TRACE(code);
        const auto table = AppLocalizationsDelegate().load(QLocale(QString::fromLatin1(code)));
        EXPECT_EQ(computeSourcesPage(inputs, *table).guideSubtitle,
                  QStringLiteral("Connect an XMLTV guide URL for \"\u2068Kids\u2069\" to show program schedules."));
    }
}

TEST_F(SourcesPageViewModelTest, NoSourcesShowsTheEmptyCardAndTheRealControllerFeedsTheCounts) {
    open();
    EXPECT_TRUE(page().state().cards.empty());
    EXPECT_TRUE(page().stateMap().value(QStringLiteral("showsEmpty")).toBool());
    EXPECT_EQ(page().texts().value(QStringLiteral("emptyTitle")).toString(),
              QStringLiteral("No Saved Sources Configured"));

    // These fields are written directly, which announces nothing, so the page learns of them from
    // the changed() signal emitted below. The document holds three channels, two movies and one
    // series, matching the expected "3 Live • 2 Movies • 1 Series".
    controller().m_savedSourceRecords = {savedRecord(QStringLiteral("src_a")), savedRecord(QStringLiteral("src_b"))};
    controller().m_activeSourceId = QStringLiteral("src_a");
    controller().m_playlist = testing::DocumentBuilder()
                                  .channel("c1", "News")
                                  .channel("c2", "News")
                                  .channel("c3", "Sport")
                                  .movie("m1", "Drama")
                                  .movie("m2", "Drama")
                                  .series("s1", "Kids")
                                  .build();
    emit controller().changed();
    settle();
    ASSERT_EQ(window->sourcesPage()->cards()->rowCount(), 2);
    EXPECT_EQ(card(0).countsLine, QStringLiteral("3 Live \u2022 2 Movies \u2022 1 Series"));
    EXPECT_TRUE(card(0).isActive);
    EXPECT_FALSE(page().stateMap().value(QStringLiteral("showsEmpty")).toBool());
}

TEST_F(SourcesPageViewModelTest, RefreshingACardThatIsNotActiveOnlySwitchesToIt) {
    controller().m_savedSourceRecords = {savedRecord(QStringLiteral("src_a")), savedRecord(QStringLiteral("src_b"))};
    controller().m_activeSourceId = QStringLiteral("src_a");
    // src_b's library is in memory, so the switch needs no import of its own.
    controller().m_documentsBySource.insertOrAssign(QStringLiteral("src_b"),
                                                    testing::DocumentBuilder().channel("c1", "News").build());
    // Holding the index save stops the switch partway, which leaves time to see the spinner on
    // src_b.
    rig.vault->script.hold(QStringLiteral("saveIndex"));
    open();
    // A QCoro task starts at once and runs to its first suspension, so the card is already busy
    // when the call returns.
    QCoro::Task<> refreshing = page().refreshSource(savedRecord(QStringLiteral("src_b")));
    EXPECT_TRUE(card(1).isBusy);
    EXPECT_FALSE(card(0).isBusy);
    // The save is released first, since the task is waiting for it.
    rig.vault->script.release(QStringLiteral("saveIndex"));
    testing::runTask(std::move(refreshing));
    settle();
    EXPECT_EQ(controller().activeSourceId(), QStringLiteral("src_b"));
    EXPECT_FALSE(card(1).isBusy);
    EXPECT_TRUE(controller().seams.callsOf(QStringLiteral("refreshCurrentSource")).isEmpty()) << "no refresh of src_a";

    // The active card's refresh runs the foreground refresh.
    controller().refreshResult = true;
    // src_b is active by now, so the same call that switched before takes the other branch and
    // refreshes. The single recorded call belongs to this second run.
    testing::runTask(page().refreshSource(savedRecord(QStringLiteral("src_b"))));
    EXPECT_EQ(controller().seams.callsOf(QStringLiteral("refreshCurrentSource")).size(), 1);
}

TEST_F(SourcesPageViewModelTest, AFailedSwitchShowsTheControllersMessageAfterTheSpinnerAndFalseAloneShowsNothing) {
    controller().m_savedSourceRecords = {savedRecord(QStringLiteral("src_a")), savedRecord(QStringLiteral("src_b"))};
    // Neither has a library, so a switch imports and fails.
    controller().refreshResult = false;
    open();
    struct Case {
        const char *name;
        QString target;
        std::optional<QString> error;
    };
    // The targets differ, so the second case is a real switch whichever source the first one left
    // active.
    const Case cases[] = {{"with a message", QStringLiteral("src_b"), QStringLiteral("Server unreachable")},
                          {"without one", QStringLiteral("src_a"), std::nullopt}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // A message left from the first case would spoil the second, which expects no text.
        window->notices()->clear();
        controller().seams.hold(QStringLiteral("refreshCurrentSource"));
        QCoro::Task<> switching = page().activateSource(savedRecord(c.target));
        // The copy makes begin() and end() come from the same list.
        const auto cards = page().state().cards;
        EXPECT_TRUE(std::any_of(cards.begin(), cards.end(), [](const auto &card) { return card.isBusy; }));
        // The error is set while the refresh is held, so it is already there when the refresh
        // returns false and the page looks for something to show.
        if (c.error) controller()._setPlaylistError(QStringLiteral("Failed"), *c.error);
        bool busyWhenNoticeShown = false;
        // Samples the busy flags at the moment the notice text changes. Checking after the task
        // has ended could not tell whether the spinner went before the notice or after it.
        const QMetaObject::Connection watching =
            QObject::connect(window->notices(), &NoticeService::textChanged, window.get(), [&] {
                for (const auto &card : page().state().cards)
                    busyWhenNoticeShown = busyWhenNoticeShown || card.isBusy;
            });
        controller().seams.release(QStringLiteral("refreshCurrentSource"));
        testing::runTask(std::move(switching));
        // The lambda refers to a local of this loop pass, so the connection must not outlive it.
        QObject::disconnect(watching);
        EXPECT_FALSE(busyWhenNoticeShown) << "the spinner is gone before the notice";
        EXPECT_EQ(window->notices()->text(), c.error.value_or(QString()));
        if (c.error) {
            EXPECT_EQ(rig.timers->interval(QStringLiteral("settingsNotice")), NoticeService::kFailure);
        }
    }
}

TEST_F(SourcesPageViewModelTest, OnlyAnExactYesRemovesAndASecondActionMovesTheSpinner) {
    controller().m_savedSourceRecords = {savedRecord(QStringLiteral("src_a")), savedRecord(QStringLiteral("src_b"))};
    controller().refreshResult = false;
    open();
    // The task waits at the question until answerConfirmation supplies the reply.
    QCoro::Task<> declining = page().confirmRemoveSource(savedRecord(QStringLiteral("src_a")));
    answerConfirmation(false); // Cancel, or the barrier, which the opener reports as not confirmed
    testing::runTask(std::move(declining));
    EXPECT_EQ(controller().savedSources().size(), 2u);
    EXPECT_FALSE(card(0).isBusy);

    // The confirmed removal now stops at the index save with src_a marked busy, while the records
    // and the spinner can still be inspected.
    rig.vault->script.hold(QStringLiteral("saveIndex"));
    QCoro::Task<> removing = page().confirmRemoveSource(savedRecord(QStringLiteral("src_a")));
    answerConfirmation(true);
    EXPECT_EQ(window->busySourceId(), QStringLiteral("src_a"));
    // Another card's action takes the spinner over.
    controller().seams.hold(QStringLiteral("refreshCurrentSource"));
    // src_b has no library in memory, and the refresh seam is held as well, so two actions are
    // under way at once. The window keeps a single busy id, which is why src_a loses its spinner
    // although its removal has not finished.
    QCoro::Task<> switching = page().activateSource(savedRecord(QStringLiteral("src_b")));
    EXPECT_EQ(window->busySourceId(), QStringLiteral("src_b"));
    const auto cards = page().state().cards;
    EXPECT_EQ(std::count_if(cards.begin(), cards.end(), [](const auto &card) { return card.isBusy; }), 1);
    // Both holds go before either task is run, so neither task can be left waiting on the other's
    // hold.
    rig.vault->script.release(QStringLiteral("saveIndex"));
    controller().seams.release(QStringLiteral("refreshCurrentSource"));
    testing::runTask(std::move(removing));
    testing::runTask(std::move(switching));
    settle();
    // src_b stays in the list although its refresh reports failure; the confirmed removal takes
    // away src_a alone.
    ASSERT_EQ(controller().savedSources().size(), 1u);
    EXPECT_EQ(controller().savedSources().front().sourceId(), QStringLiteral("src_b"));
    // Two entries, one for the declined question and one for the confirmed one.
    EXPECT_EQ(calls.count(QStringLiteral("confirm removal src_a")), 2);
}

TEST_F(SourcesPageViewModelTest, TheGuideCardOpensTheGuideFeedDialogOverTheOpenWindow) {
    controller().m_savedSourceRecords = {namedRecord("src_k", "Kids", SavedSourceKind::m3uUrl)};
    controller().m_activeSourceId = QStringLiteral("src_k");
    open();
    EXPECT_TRUE(page().state().showsGuideCard);
    page().configureGuideFeed();
    // The whole list is compared, so a "close" before the guide feed would fail here.
    EXPECT_EQ(calls, QStringList{QStringLiteral("guide feed")});
    EXPECT_TRUE(window->isOpen());
}

} // namespace
} // namespace nimbral
