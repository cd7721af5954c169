/*
 * Tests the logic of the advanced settings page without QML. The first tests call the free
 * functions that turn a playback snapshot, guide inputs or a time into text. The others use the
 * view model in an opened settings window: they set the controller's state, recompute the page or
 * run one of its tasks to the end, and then read its state, log rows and notices as well as what
 * the fakes recorded. The export tests add a temporary folder and a set clock, so that file names
 * are predictable.
 */
#include "presentation/dialogs/settings/advanced_page_view_model.h"

#include "core/logging/safe_logger.h"
#include "domain/models/epg_test_support.h"
#include "presentation/dialogs/settings/settings_window_fixture.h"
#include "support/controller/playback_fixtures.h"
#include "support/controller/vod_fixtures.h"
#include "support/qstring_print.h"
#include "support/scoped_time_zone.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

namespace nimbral {
namespace {

using namespace std::chrono_literals;
using epg_test::utc;
using testing::SettingsWindowFixture;

// The fixed name "Film" is what the expected "Playing now" texts contain.
ChannelPtr filmChannel(const QString &id, const QString &address, std::optional<QString> tvgId = std::nullopt) {
    Channel::Fields fields;
    fields.id = id;
    fields.name = QStringLiteral("Film");
    fields.streamUrl = address;
    fields.tvgId = std::move(tvgId);
    return std::make_shared<const Channel>(std::move(fields));
}

// Finds a chip by its visible label. A missing chip gives "<missing>", so the comparison fails
// with a readable text instead of reading past the list.
QString chip(const std::vector<TelemetryChip> &chips, const QString &label) {
    for (const TelemetryChip &c : chips)
        if (c.label == label) return c.value;
    return QStringLiteral("<missing>");
}

// Looks up by key, not by label, so a test of a value does not depend on the wording of its label.
QString line(const std::vector<GuideDiagnostics::Field> &lines, const QString &key) {
    for (const GuideDiagnostics::Field &l : lines)
        if (l.key == key) return l.value;
    return QStringLiteral("<missing>");
}

// Each case sets the engine fields that matter to it and checks the one chip that they feed.
TEST(AdvancedTelemetryTest, ChipsFollowTheEngineAndTheDecodingPreference) {
    struct Case {
        const char *name;
        PlaybackSnapshot::Changes engine;
        bool hardwareDecoding;
        const char *label;
        const char *expected;
    };
    // The buffer time is cut, so 12900 ms reads 12s, while frame rates are rounded, so 24.456
    // reads 24.46. For decoding, the preference decides first: when it is off the chip reads
    // "Software" even with a mode reported. When it is on, the reported mode comes before the
    // configuration, and "auto-safe" stands in when there is neither.
    const Case cases[] = {
        {"a buffer's fraction is cut off",
         {.buffer = 12900ms, .bufferingEvents = 3},
         true,
         "Demux Cache",
         "12s (3 stalls)"},
        {"decoding off reads software",
         {.hwdecConfig = QString("auto"), .hwdecMode = QString("vaapi")},
         false,
         "HW Decoding",
         "Software"},
        {"on without modes", {}, true, "HW Decoding", "Enabled (auto-safe)"},
        {"the mode first",
         {.hwdecConfig = QString("auto"), .hwdecMode = QString("vaapi")},
         true,
         "HW Decoding",
         "Enabled (vaapi)"},
        {"then the configuration", {.hwdecConfig = QString("auto-copy")}, true, "HW Decoding", "Enabled (auto-copy)"},
        {"no frame rates", {}, true, "Source / Filter FPS", "N/A / N/A"},
        {"two decimals", {.sourceFps = 25.0, .decodedFps = 24.456}, true, "Source / Filter FPS", "25.00 / 24.46"},
        {"frame counters",
         {.droppedFrames = int64_t(4), .decoderDroppedFrames = int64_t(2), .voDelayedFrames = int64_t(9)},
         true,
         "Dropped / Delayed",
         "4 vo • 2 dec • 9 dly"},
        {"the state in capitals", {}, true, "State", "BUFFERING"},
        {"no resolution", {}, true, "Resolution", "Unknown"},
        {"no codec", {}, true, "Video Codec", "N/A"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // There is no active channel, so the chips have to manage without one. Every case uses the
        // buffering status, which is what the "State" case expects in capitals.
        const PlaybackSnapshot playback = testing::snapshotOf(nullptr, PlaybackStatus::buffering, c.engine);
        const std::vector<TelemetryChip> chips = telemetryChips(playback, c.hardwareDecoding);
        // The number of chips stays the same when the engine reports nothing; a missing value is
        // shown as a placeholder.
        ASSERT_EQ(chips.size(), 7u);
        EXPECT_EQ(chip(chips, QString::fromUtf8(c.label)), QString::fromUtf8(c.expected));
    }
}

TEST(AdvancedGuideLinesTest, ChannelMatchModeWindowAndCacheStatus) {
    // The guide lines contain local times, so the zone is fixed to make them independent of the
    // machine.
    testing::ScopedTimeZone zone("UTC0");
    GuideDiagnostics::Inputs in;
    in.now = utc(2026, 1, 5, 12);
    // Both the id and the address carry the 7 that the mapping line shows as stream_id.
    in.channel = filmChannel(QStringLiteral("xtream_live_7"), QStringLiteral("http://h.test/live/u/p/7.ts"));

    // With only a time and a channel given, a line without data gets a fixed text and is not left
    // out, so there are still eight.
    std::vector<GuideDiagnostics::Field> lines = advancedGuideLines(in);
    ASSERT_EQ(lines.size(), 8u);
    QStringList labels;
    for (const GuideDiagnostics::Field &l : lines)
        labels << l.label;
    EXPECT_EQ(labels.join(u'|'), QStringLiteral("EPG Source|Channel Match|Mapping Mode|Computer Time|Source "
                                                "Timezone|Current / Next Window|Cache Status|Schedule Range"));
    EXPECT_EQ(line(lines, "diag_channel_mapping"),
              "ID: xtream_live_7 (stream_id=7) | tvg-id: Not set in playlist | Mapped: Unmapped");
    EXPECT_EQ(line(lines, "diag_mapping_mode"), "Automatic");
    EXPECT_EQ(line(lines, "diag_program_timestamps"), "No program selected");
    EXPECT_EQ(line(lines, "diag_cache_status"), "Not fetched yet");
    EXPECT_EQ(line(lines, "diag_outcome_range"), "No schedule loaded");

    // The same inputs are extended step by step from here on, so each result also depends on what
    // was set before.
    in.manualMapping = QStringLiteral("film.guide");
    lines = advancedGuideLines(in);
    EXPECT_EQ(line(lines, "diag_mapping_mode"), "Manual override");
    EXPECT_TRUE(line(lines, "diag_channel_mapping").endsWith("Mapped: film.guide"));

    ChannelEpgSchedule::Fields schedule;
    // The manual mapping is still set at this point, so the expected text shows that a schedule's
    // match method takes precedence over it in the mode line.
    schedule.matchMethod = EpgMatchMethod::xtreamStreamId;
    schedule.fetchedAtUtc = utc(2026, 1, 5, 11, 59);
    in.schedule = std::make_shared<const ChannelEpgSchedule>(schedule);
    in.program = epg_test::programme(QStringLiteral("p"), utc(2026, 1, 5, 11), utc(2026, 1, 5, 13));
    lines = advancedGuideLines(in);
    EXPECT_EQ(line(lines, "diag_mapping_mode"), "Automatic (Xtream stream_id)");
    EXPECT_EQ(line(lines, "diag_cache_status"), "2026-01-05T11:59:00.000Z • Cached");
    // The programme has start and end times but no raw texts from the provider. The part before
    // "(UTC)" shows only those raw texts, hence N/A on both sides.
    EXPECT_TRUE(line(lines, "diag_program_timestamps").startsWith("N/A → N/A (UTC) | Local: "));
    // Nothing but this flag changes, and the fetch time stays the same, so the flag and not the
    // age makes the line read as stale.
    in.showingStale = true;
    EXPECT_EQ(line(advancedGuideLines(in), "diag_cache_status"), "2026-01-05T11:59:00.000Z • Stale cached data");
}

TEST(AdvancedExportNameTest, LocalTimeWithMillisecondsAndMicrosecondsOnlyWhenThereAreAny) {
    // In this POSIX notation CET-1 lies one hour ahead of UTC, and summer time ends on the last
    // Sunday of October. In 2026 that is the 25th, so on the 28th the offset is one hour.
    testing::ScopedTimeZone zone("CET-1CEST,M3.5.0,M10.5.0/3");
    // The last argument is in microseconds. 123000 is a whole number of milliseconds and prints
    // .123, 123456 needs all six digits, and no fraction at all still prints .000.
    EXPECT_EQ(diagnosticsExportFileName(Instant::fromLocalFields(2026, 10, 28, 14, 5, 9, 123000)),
              "darezazuruvo_diagnostics_2026-10-28T14-05-09.123.txt");
    EXPECT_EQ(diagnosticsExportFileName(Instant::fromLocalFields(2026, 10, 28, 14, 5, 9, 123456)),
              "darezazuruvo_diagnostics_2026-10-28T14-05-09.123456.txt");
    // 13:05:09 in UTC is 14:05:09 in the zone set above, so the name must use the local hour.
    EXPECT_EQ(diagnosticsExportFileName(Instant::fromUtcFields(2026, 10, 28, 13, 5, 9)),
              "darezazuruvo_diagnostics_2026-10-28T14-05-09.000.txt")
        << "the local time, without a zone";
}

TEST(AdvancedGuideLinesTest, TheProvidersRawTimesStayOnTheirLine) {
    testing::ScopedTimeZone zone("UTC0");
    GuideDiagnostics::Inputs in;
    in.now = utc(2026, 1, 5, 12);
    EpgProgram::Fields program;
    program.id = QStringLiteral("p");
    program.startUtc = utc(2026, 1, 5, 11);
    program.endUtc = utc(2026, 1, 5, 13);
    // Printed as it is, the line break would start a new line that looks like the cache status
    // line.
    program.rawStartText = QStringLiteral("20260105110000\nCache Status: Fresh");
    in.program = EpgProgram(program);
    // The expected text holds a backslash and the letter n in place of the line break, so the
    // whole raw text stays on one line.
    EXPECT_TRUE(line(advancedGuideLines(in), "diag_program_timestamps")
                    .startsWith(QStringLiteral("20260105110000\\nCache Status: Fresh → N/A (UTC) | Local: ")));
}

// The helpers read through the window, so a test has to open it before it uses them.
class AdvancedPageViewModelTest : public SettingsWindowFixture {
protected:
    AdvancedPageViewModel &page() { return *window->advancedPage(); }
    QString notice() const { return window->notices()->text(); }
    // Reads the interval set for the notice's timer, so a test can check how long a notice stays
    // without waiting for it.
    std::chrono::milliseconds noticeTime() const { return rig.timers->interval(QStringLiteral("settingsNotice")); }
    // Puts the level of a row in front of its text, so that one string shows both the level that
    // the model keeps apart and the line itself.
    QStringList logRows() const {
        QStringList rows;
        for (const LogEntriesModel::Row &row : window->advancedPage()->logEntries()->rows())
            rows << row.level + u' ' + row.text;
        return rows;
    }
};

TEST_F(AdvancedPageViewModelTest, TheStreamButtonNeedsAnActiveChannelWithAnAddress) {
    struct Case {
        const char *name;
        ChannelPtr active;
        bool enabled;
    };
    // An address made of blanks counts as none, so the button stays disabled although a channel is
    // active.
    const Case cases[] = {
        {"nothing playing", nullptr, false},
        {"an address of blanks", filmChannel(QStringLiteral("c"), QStringLiteral("   ")), false},
        {"an address", filmChannel(QStringLiteral("c"), QStringLiteral("http://h.test/u/p/1.ts")), true},
    };
    open(SettingsSection::advanced);
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        controller().m_currentSnapshot = testing::snapshotOf(c.active, PlaybackStatus::playing);
        // The snapshot was put straight into the controller's member, so the page is told to read
        // it again.
        page().recompute();
        EXPECT_EQ(page().state().copyEnabled, c.enabled);
        // The name stands between the isolate marks U+2068 and U+2069, so a name written from
        // right to left cannot reorder the English sentence around it.
        EXPECT_EQ(page().state().externalPlayerText,
                  c.enabled
                      ? QStringLiteral("Playing now: \u2068Film\u2069. Clicking \"Stop & Copy URL for VLC\" saves your "
                                       "progress, stops playback in DarezaZuruvo so single-connection accounts "
                                       "are not blocked, and copies the stream URL.")
                      : QStringLiteral("Start playing a Live TV channel, Movie, or Episode first to copy its "
                                       "stream URL for an external player."));
    }
}

TEST_F(AdvancedPageViewModelTest, TheMarkedTextsFollowTheLanguageAndTheOthersStayEnglish) {
    // Set before the window opens, so the page finds the playing channel when it is created.
    controller().m_currentSnapshot = testing::snapshotOf(
        filmChannel(QStringLiteral("c"), QStringLiteral("http://h.test/u/p/1.ts")), PlaybackStatus::playing);
    open(SettingsSection::advanced);
    l10n.setLocale(QLocale(QLocale::Arabic));
    EXPECT_EQ(page().texts().value(QStringLiteral("title")).toString(), QStringLiteral("متقدم"));
    EXPECT_EQ(page().texts().value(QStringLiteral("experimental")).toString(), QStringLiteral("تجريبي"));
    EXPECT_TRUE(page().texts().value(QStringLiteral("externalWarning")).toString().startsWith(QStringLiteral("تحذير")));
    EXPECT_EQ(page().texts().value(QStringLiteral("diagnosticsTitle")).toString(), QStringLiteral("Diagnostics"));
    EXPECT_TRUE(
        page().state().externalPlayerText.startsWith(QStringLiteral("Playing now: \u2068Film\u2069. Clicking \"")))
        << "English, with the button's Arabic label inside";
    // The sentence stays English but quotes the button's label as the page shows it, so that a
    // reader can find the button by it.
    EXPECT_TRUE(
        page().state().externalPlayerText.contains(page().texts().value(QStringLiteral("stopAndCopy")).toString()));

    // A second change in the same open window shows that the texts follow later changes too, not
    // just the first.
    l10n.setLocale(QLocale(QLocale::German));
    EXPECT_EQ(page().texts().value(QStringLiteral("castTitle")).toString(),
              QStringLiteral("Experimentelle IMDb-Besetzungsfotos"));
}

TEST_F(AdvancedPageViewModelTest, StopAndCopyStopsAMovieKeepsItsResumePointAndCopiesTheRawAddress) {
    testing::rememberSources(controller(), QStringLiteral("src_a"), {QStringLiteral("src_a")});
    // The movie is selected through the controller and not just placed in a snapshot, as its
    // progress is looked up under m1 later on.
    testing::runTask(controller().selectMovie(testing::vodMovie(QStringLiteral("m1"))));
    const ChannelPtr played = controller().currentSnapshot().activeChannel();
    ASSERT_NE(played, nullptr);
    // The address is read before the stop, because afterwards there is no active channel to ask.
    const QString address = played->streamUrl();
    ASSERT_FALSE(address.isEmpty());
    // Gives the played movie a position to save: 321 s of 6000 s, and not a live stream. The
    // progress entry must later hold the same 321 seconds.
    controller().m_currentSnapshot = testing::snapshotOf(played, PlaybackStatus::playing,
                                                         {.isLiveStream = false, .position = 321s, .duration = 6000s});
    open(SettingsSection::advanced);

    testing::runTask(page().handleStopAndCopyStreamUrl());
    // Work that the task started without waiting for it is finished first, so that the checks
    // below see its results.
    ASSERT_TRUE(testing::settleDetachedWork());

    EXPECT_EQ(rig.engine.script.count("stop"), 1);
    const std::optional<ContinueWatchingEntry> kept = controller().getMovieProgress(QStringLiteral("m1"));
    ASSERT_TRUE(kept.has_value());
    EXPECT_EQ(kept->positionSeconds(), 321);
    EXPECT_EQ(clipboard->texts, QStringList{address}) << "credentials included, not redacted";
    EXPECT_EQ(notice(), QStringLiteral("Playback stopped (progress saved) and stream URL copied. Warning: the copied "
                                       "URL may contain private account credentials."));
    // The notices with a warning or a failure stay for 4000 ms in these tests, those of a plain
    // success for 3000 ms.
    EXPECT_EQ(noticeTime(), 4000ms);

    // Nothing plays any more: nothing is copied or shown.
    window->notices()->clear();
    // On the second call the clipboard must still hold the one text from before, and the cleared
    // notice must stay empty.
    testing::runTask(page().handleStopAndCopyStreamUrl());
    EXPECT_EQ(clipboard->texts.size(), 1);
    EXPECT_EQ(notice(), QString());
}

TEST_F(AdvancedPageViewModelTest, TheSwitchesReachTheControllerAndThePanelExistsOnlyWhileDiagnosticsAreOn) {
    open(SettingsSection::advanced);
    // While diagnostics are off the page holds no telemetry and no log rows at all; they are not
    // merely hidden.
    EXPECT_FALSE(page().state().diagnosticsEnabled);
    EXPECT_TRUE(page().state().telemetry.empty());
    EXPECT_EQ(page().logEntries()->rowCount(), 0);
    EXPECT_TRUE(page().state().castPhotosDescription.contains(QStringLiteral("IMDb suggestions (v3.sg.media-imdb.com). "
                                                                             "Provider-supplied")));

    page().setDiagnosticsEnabled(true);
    // Lets the change travel through the controller and back to the page before both are read.
    settle();
    EXPECT_TRUE(controller().isDiagnosticsEnabled());
    EXPECT_TRUE(page().state().diagnosticsEnabled);
    EXPECT_EQ(page().state().telemetry.size(), 7u);
    EXPECT_EQ(page().state().guideLines.size(), 8u);

    page().setCastPhotosEnabled(true);
    // The switch leads to a save in the vault that finishes later, so the test waits for that call
    // before it reads the stored preference.
    ASSERT_TRUE(testing::spinUntil(
        [&] { return !rig.vault->script.callsOf(QStringLiteral("savePlaybackPreferences")).isEmpty(); }));
    settle();
    EXPECT_TRUE(controller().playbackPreferences().experimentalImdbCastPhotosEnabled());
    EXPECT_TRUE(page().state().castPhotosEnabled);
}

TEST_F(AdvancedPageViewModelTest, TheLogListsNewestFirstAndClearingEmptiesItAtOnce) {
    controller().setDiagnosticsEnabled(true);
    // Cleared after diagnostics are turned on, so that an entry written until then does not take a
    // place among the lines counted below.
    rig.logger.clear();
    for (int i = 1; i <= 201; ++i) {
        if (i % 2)
            rig.logger.info(QStringLiteral("Test"), QStringLiteral("line %1").arg(i));
        else
            rig.logger.warning(QStringLiteral("Test"), QStringLiteral("line %1").arg(i));
    }
    open(SettingsSection::advanced);
    EXPECT_EQ(page().state().logHeader, QStringLiteral("Sanitized Event Log (200 / 200 bounded entries)"));
    EXPECT_FALSE(page().state().logEmpty);
    const QStringList rows = logRows();
    ASSERT_EQ(rows.size(), 200);
    EXPECT_TRUE(rows.front().startsWith(QStringLiteral("info ["))) << rows.front().toStdString();
    EXPECT_TRUE(rows.front().endsWith(QStringLiteral("[INFO] [Test] line 201"))) << rows.front().toStdString();
    EXPECT_TRUE(rows[1].startsWith(QStringLiteral("warning "))) << rows[1].toStdString();
    EXPECT_TRUE(rows.back().endsWith(QStringLiteral("line 2"))) << rows.back().toStdString();

    // The state is read straight after the call, with no turn of the event loop in between, so
    // clearLog() has to refresh the page itself.
    page().clearLog();
    EXPECT_TRUE(page().state().logEmpty) << "at once, without a notification";
    EXPECT_EQ(page().state().logHeader, QStringLiteral("Sanitized Event Log (0 / 200 bounded entries)"));
    EXPECT_EQ(page().logEntries()->rowCount(), 0);
    EXPECT_EQ(page().texts().value(QStringLiteral("logEmpty")).toString(),
              QStringLiteral("No diagnostic log entries recorded."));

    rig.logger.error(QStringLiteral("Test"), QStringLiteral("after"));
    // The entry was written directly to the logger, so the page is asked to read it; a single row
    // shows that the cleared ones do not return.
    page().recompute();
    ASSERT_EQ(logRows().size(), 1);
    EXPECT_TRUE(logRows().front().startsWith(QStringLiteral("error ")));
}

// Adds a folder for the written files. Diagnostics are on and the clock is set before the window
// opens, so each test starts with a complete panel and a known time.
class AdvancedExportTest : public AdvancedPageViewModelTest {
protected:
    void SetUp() override {
        AdvancedPageViewModelTest::SetUp();
        ASSERT_TRUE(folder.isValid());
        controller().setDiagnosticsEnabled(true);
        // Fixes the suggested file name to 2026-10-28T14-05-09.123.
        rig.clock->set(Instant::fromLocalFields(2026, 10, 28, 14, 5, 9, 123000));
        open(SettingsSection::advanced);
    }
    // A file that cannot be opened gives a marker text, so a comparison fails visibly instead of
    // working with an empty string.
    QString readFile(const QString &path) const {
        QFile file(path);
        if (!file.open(QIODevice::ReadOnly)) return QStringLiteral("<unreadable>");
        return QString::fromUtf8(file.readAll());
    }

    QTemporaryDir folder;
};

TEST_F(AdvancedExportTest, SavesTheReportOfTheClickAndTellsWhenTheWriteFails) {
    const QString target = folder.filePath(QStringLiteral("report.txt"));
    // The target exists already, so the export has to replace its content; the comparison of the
    // whole file below would fail if anything of the old text were left.
    QFile old(target);
    ASSERT_TRUE(old.open(QIODevice::WriteOnly));
    old.write("an older, longer file that must be replaced");
    old.close();
    // Built before the export starts, as the content that the file must have in the end.
    const QString atClick = controller().buildRedactedDiagnosticsReport();
    fileDialogs->picked = target;
    // Adds a log entry while the file dialog is open. It must not get into the file, because the
    // report belongs to the moment of the click.
    fileDialogs->whileOpen = [this] { rig.logger.error(QStringLiteral("Test"), QStringLiteral("while choosing")); };

    testing::runTask(page().exportRedactedDiagnosticsToFile());
    EXPECT_EQ(fileDialogs->requests,
              QStringList{QStringLiteral("Export Redacted DarezaZuruvo Diagnostics [txt,log] "
                                         "darezazuruvo_diagnostics_2026-10-28T14-05-09.123.txt")});
    EXPECT_EQ(readFile(target), atClick);
    EXPECT_FALSE(readFile(target).contains(QStringLiteral("while choosing")));
    EXPECT_EQ(notice(), QStringLiteral("Redacted diagnostics saved to file."));
    EXPECT_EQ(noticeTime(), 3000ms);

    fileDialogs->whileOpen = nullptr;
    // The folder itself is given as the target. A folder cannot be written as a file, so the write
    // fails without any change of permissions.
    fileDialogs->picked = folder.path();
    testing::runTask(page().exportRedactedDiagnosticsToFile());
    EXPECT_EQ(notice(), QStringLiteral("Could not write diagnostics file to the chosen path."));
    EXPECT_EQ(noticeTime(), 4000ms);
    // The path checked lies beside the folder and not in it, since the suffix is added to the
    // folder's own path.
    EXPECT_FALSE(QFile::exists(folder.path() + QStringLiteral(".tmp"))) << "no half-written file stays behind";
}

TEST_F(AdvancedExportTest, ACancelledOrBlankChoiceDoesNothing) {
    // No value stands for a cancelled dialog. A name made of blanks has to be treated the same
    // way, without a notice and without a file.
    const std::optional<QString> choices[] = {std::nullopt, QStringLiteral("  ")};
    for (const std::optional<QString> &choice : choices) {
        fileDialogs->picked = choice;
        testing::runTask(page().exportRedactedDiagnosticsToFile());
        EXPECT_EQ(notice(), QString());
    }
    // Both rounds did ask the dialog, so the missing file and notice come from the answer and not
    // from an export that never began.
    EXPECT_EQ(fileDialogs->requests.size(), 2);
    EXPECT_TRUE(QDir(folder.path()).isEmpty());
}

TEST_F(AdvancedExportTest, CopyPutsTheReportOnTheClipboard) {
    testing::runTask(page().copyRedactedDiagnosticsReport());
    ASSERT_EQ(clipboard->texts.size(), 1);
    // The report is built again after the copy and must still be equal, so copying must not add a
    // log entry that the report would show.
    EXPECT_EQ(clipboard->texts.front(), controller().buildRedactedDiagnosticsReport());
    EXPECT_EQ(notice(), QStringLiteral("Redacted diagnostics report copied to clipboard (credentials, tokens & stream "
                                       "URLs removed)."));
    EXPECT_EQ(noticeTime(), 3000ms);
}

TEST_F(AdvancedExportTest, AForgedLogLineStaysInsideItsEntryInThePanelTheCopyAndTheFile) {
    rig.logger.clear();
    // The message contains a line break and the separator U+2028, each followed by text in the
    // form of a log entry. Both must come out escaped, or one message would read as several
    // entries.
    rig.logger.info(QStringLiteral("XtreamClient"),
                    QStringLiteral("Playing \"Chan\n[2026-10-28T14:05:09.123] [ERROR] [VaultStorage] Key lost\u2028"
                                   "[2026-10-28T14:05:09.123] [INFO] [XtreamClient] x\""));
    page().recompute();
    // Each line of a log entry, after its own time stamp.
    const QString entry = QStringLiteral("[INFO] [XtreamClient] Playing \"Chan\\n[2026-10-28T14:05:09.123] [ERROR] "
                                         "[VaultStorage] Key lost\\u2028[2026-10-28T14:05:09.123] [INFO] "
                                         "[XtreamClient] x\"");
    // Keeps the lines that start with a bracket and cuts each one after the first "] ", so "[time]
    // [INFO] [Test] a" becomes "[INFO] [Test] a". A made-up entry that got a line of its own would
    // also start with a bracket and appear as a second result. Other lines of the report are
    // skipped.
    const auto entryLines = [](const QStringList &lines) {
        QStringList found;
        for (const QString &line : lines)
            if (line.startsWith(u'[')) found << line.mid(line.indexOf(QStringLiteral("] ")) + 2);
        return found;
    };
    QStringList panel;
    for (const LogEntriesModel::Row &row : page().logEntries()->rows())
        panel << row.text;
    EXPECT_EQ(entryLines(panel), QStringList{entry});

    testing::runTask(page().copyRedactedDiagnosticsReport());
    ASSERT_EQ(clipboard->texts.size(), 1);
    // The report is split at real line breaks, so exactly one result means that the message stayed
    // on a single line.
    EXPECT_EQ(entryLines(clipboard->texts.front().split(u'\n')), QStringList{entry});

    const QString target = folder.filePath(QStringLiteral("report.txt"));
    fileDialogs->picked = target;
    testing::runTask(page().exportRedactedDiagnosticsToFile());
    EXPECT_EQ(entryLines(readFile(target).split(u'\n')), QStringList{entry});
}

TEST_F(AdvancedExportTest, NoNoticeOnceTheWindowHasClosed) {
    const QString target = folder.filePath(QStringLiteral("report.txt"));
    fileDialogs->picked = target;
    // Closes the window while the file dialog is still open, so the export goes on after its page
    // has been closed.
    fileDialogs->whileOpen = [this] { window->close(); };
    testing::runTask(page().exportRedactedDiagnosticsToFile());
    EXPECT_TRUE(QFile::exists(target)) << "the chosen file is still written";
    // The notices are still read through the window, so closing it must leave the object alive; it
    // just may not show a message any more.
    EXPECT_EQ(notice(), QString());
    EXPECT_EQ(calls, QStringList{QStringLiteral("close")});
}

} // namespace
} // namespace nimbral
