/*
 * Drives playlist and Xtream imports through the player controller with scripted services and
 * checks what a failed, canceled or overtaken import returns to its caller and leaves in the
 * controller's state. The first two tests hold the service call, start the import, decide its fate
 * while it waits, then release it; the later ones queue a failure or break the data folder and run
 * straight through. Each table row builds its own rig, so no state passes between rows. Holds and
 * queued failures have to be in place before an import starts, because a QCoro task runs at once
 * up to its first suspension.
 */
#include "application/player_controller.h"

#include "core/logging/safe_logger.h"
#include "infrastructure/playlist/playlist_load_exception.h"
#include "infrastructure/xtream/xtream_exception.h"
#include "support/controller/controller_rig.h"
#include "support/controller/document_builder.h"
#include "support/controller/source_fixtures.h"
#include "support/qstring_print.h"
#include "support/run_task.h"
#include "support/without_permission_override.h"

#include <gtest/gtest.h>

#include <QFile>
#include <functional>
#include <stdexcept>
#include <sys/stat.h>

namespace nimbral {

// GoogleTest finds this by argument-dependent lookup, so it sits in nimbral and not in the unnamed
// namespace below, which that lookup skips. An unset title or message prints as "-", which keeps
// it distinct from an empty one.
void PrintTo(const XtreamConnectResult &result, std::ostream *out) {
    *out << "{" << (result.success ? "success" : "failed") << ", " << result.errorTitle.value_or("-").toStdString()
         << ", " << result.errorMessage.value_or("-").toStdString() << "}";
}

namespace {

using testing::CallScript;
using testing::ControllerRig;
using testing::DocumentBuilder;
using testing::kGetPhpUrl;
using testing::kPlaylistPath;
using testing::kPlaylistUrl;
using testing::libraryDocument;
using testing::PlayerControllerPeer;
using testing::runTask;
using testing::xtreamAccount;

// autoDetected and url both enter through loadPlaylistFromUrl; the address alone sends the former
// to the Xtream service.
enum class Entry { url, file, autoDetected, connect };
// canceled goes through the import tracker and superseded through a second import, so neither
// needs an exception; typed is the service's own exception class and other a plain
// std::runtime_error.
enum class Ending { canceled, typed, other, superseded };

// Gives the name under which the entry's service call is held, failed and released. It must split
// the entries the same way as serviceScript, or the hold would be set on a service the import
// never calls.
const char *serviceOperation(Entry entry) {
    switch (entry) {
    case Entry::url: return "loadFromUrl";
    case Entry::file: return "loadFromFile";
    case Entry::autoDetected:
    case Entry::connect: return "connectAndLoadLibrary";
    }
    // Reached only by a value outside the enumerators; it keeps every path returning something.
    return "";
}

// The reference points into the rig, so it is valid only as long as that rig lives.
CallScript &serviceScript(ControllerRig &rig, Entry entry) {
    return entry == Entry::url || entry == Entry::file ? rig.playlistLoader->script : rig.xtream->script;
}

// Rows expect these titles and messages word for word, except for a recognised account, which
// keeps only the message and wraps it in the validation text under its own title.
const PlaylistLoadException kPlaylistFailure(QStringLiteral("Cannot Reach Playlist Server"),
                                             QStringLiteral("Could not connect to HTTP • tv.example.test."));
const XtreamException kXtreamFailure(QStringLiteral("Cannot Reach Xtream Server"),
                                     QStringLiteral("The server did not answer."));
// Carries a password, which the shown text must not.
const std::runtime_error kOtherFailure("GET http://tv.example.test/get.php?username=bob&password=opensesame failed");

// Builds the expected text with the same sanitizer, so the tables do not pin its wording. Equality
// alone would therefore not notice a password left in; the separate search for "opensesame" does.
QString redactedOtherFailure() {
    return SafeLogger::sanitizeText(QString::fromUtf8(kOtherFailure.what()));
}

// make_exception_ptr copies the constant under its declared type, so a handler for that exception
// class still matches when the service rethrows it.
std::exception_ptr typedFailure(Entry entry) {
    if (entry == Entry::url || entry == Entry::file) return std::make_exception_ptr(kPlaylistFailure);
    return std::make_exception_ptr(kXtreamFailure);
}

// Lets the imports that yield a bool share one result type with connect; they have no text to
// report, so both optionals stay unset. The task is taken by value because the coroutine frame
// must own it: startImport has returned long before the import ends.
QCoro::Task<XtreamConnectResult> asConnectResult(QCoro::Task<bool> import) {
    const bool applied = co_await import;
    co_return XtreamConnectResult{applied, std::nullopt, std::nullopt};
}

// Not a coroutine itself: the import is already under way when this returns, stopped at the
// service call if that is held. Callers therefore set holds and failures first, and may look at
// the controller's state right after the call.
QCoro::Task<XtreamConnectResult> startImport(PlayerControllerPeer &controller, Entry entry, bool silent) {
    switch (entry) {
    case Entry::url: return asConnectResult(controller.loadPlaylistFromUrl(kPlaylistUrl, {.silentBackground = silent}));
    case Entry::file:
        return asConnectResult(controller.loadPlaylistFromFile(kPlaylistPath, {.silentBackground = silent}));
    case Entry::autoDetected:
        return asConnectResult(controller.loadPlaylistFromUrl(kGetPhpUrl, {.silentBackground = silent}));
    case Entry::connect: return controller.connectXtreamCodes(xtreamAccount(), {.silentBackground = silent});
    }
    return asConnectResult(controller.loadPlaylistFromUrl(kPlaylistUrl));
}

// A silent import through the other service, held there, that supersedes whatever `entry` started.
struct NewerImport {
    CallScript &script;
    QString operation;
    QCoro::Task<XtreamConnectResult> task;
};

// Uses the service that the older import does not, so the two calls can be released independently:
// an address or file import is overtaken by a connect, a connect or recognised account by a file
// import.
NewerImport startNewerSilentImport(ControllerRig &rig, PlayerControllerPeer &controller, Entry superseded) {
    if (superseded == Entry::url || superseded == Entry::file) {
        // The hold comes before the start; otherwise the newer import could finish at once and no
        // longer be running when the older one ends.
        rig.xtream->script.hold("connectAndLoadLibrary");
        return {rig.xtream->script, "connectAndLoadLibrary", startImport(controller, Entry::connect, true)};
    }
    rig.playlistLoader->script.hold("loadFromFile");
    return {rig.playlistLoader->script, "loadFromFile", startImport(controller, Entry::file, true)};
}

// The reason lands between the parentheses with its own full stop, so kXtreamFailure gives "...
// validation failed (The server did not answer.). You can import ...".
QString validationFailedMessage(const QString &reason) {
    return "Xtream account detected in get.php URL, but player_api.php validation failed (" + reason +
           "). You can import this URL as a standard M3U playlist instead.";
}

// Every entry point against each way its load can end; the imports are silent with nothing loaded, so a
// failure still shows as the error, and a cancellation has a background flag to clear.
TEST(PlayerControllerImportFailures, EachEntryPointEndsEachWayWithItsResultAndState) {
    // What asConnectResult makes of false, whatever the cause: only the controller's state tells
    // the endings of these imports apart.
    const XtreamConnectResult notApplied{false, std::nullopt, std::nullopt};
    // Cancellation and supersession share a title, so a connect's caller can tell them apart by
    // the message only.
    const XtreamConnectResult canceled{false, "Connection Canceled", "Canceled Xtream API connection."};
    const XtreamConnectResult superseded{false, "Connection Canceled",
                                         "Xtream connection request was superseded or canceled."};
    struct Case {
        const char *name;
        Entry entry;
        Ending ending;
        XtreamConnectResult result;
        ImportPhase phase;
        std::optional<QString> errorTitle;
        std::optional<QString> errorMessage;
        // True in the superseded rows only, where the flag belongs to the newer import, still held
        // when it is checked.
        bool backgroundRefreshing;
        // Set only when a recognised account fails by exception: the address is then kept so that
        // it can be offered as a plain playlist. Cancellation and supersession offer nothing.
        std::optional<QString> pendingFallbackUrl;
    };
    // Four entries times four endings, sixteen rows. A superseded row expects idle although the
    // newer import is still running, since that one is silent.
    const Case cases[] = {
        {"address, canceled", Entry::url, Ending::canceled, notApplied, ImportPhase::idle, {}, {}, false, {}},
        {"address, typed",
         Entry::url,
         Ending::typed,
         notApplied,
         ImportPhase::failed,
         kPlaylistFailure.title(),
         kPlaylistFailure.message(),
         false,
         {}},
        {"address, other",
         Entry::url,
         Ending::other,
         notApplied,
         ImportPhase::failed,
         "Remote Playlist Failed",
         redactedOtherFailure(),
         false,
         {}},
        {"address, superseded", Entry::url, Ending::superseded, notApplied, ImportPhase::idle, {}, {}, true, {}},
        {"file, canceled", Entry::file, Ending::canceled, notApplied, ImportPhase::idle, {}, {}, false, {}},
        {"file, typed",
         Entry::file,
         Ending::typed,
         notApplied,
         ImportPhase::failed,
         kPlaylistFailure.title(),
         kPlaylistFailure.message(),
         false,
         {}},
        {"file, other",
         Entry::file,
         Ending::other,
         notApplied,
         ImportPhase::failed,
         "Playlist Import Error",
         redactedOtherFailure(),
         false,
         {}},
        {"file, superseded", Entry::file, Ending::superseded, notApplied, ImportPhase::idle, {}, {}, true, {}},
        {"recognised account, canceled",
         Entry::autoDetected,
         Ending::canceled,
         notApplied,
         ImportPhase::idle,
         {},
         {},
         false,
         {}},
        {"recognised account, typed", Entry::autoDetected, Ending::typed, notApplied, ImportPhase::failed,
         "Xtream API Validation Failed", validationFailedMessage(kXtreamFailure.message()), false, kGetPhpUrl},
        {"recognised account, other", Entry::autoDetected, Ending::other, notApplied, ImportPhase::failed,
         "Xtream API Validation Failed", validationFailedMessage(redactedOtherFailure()), false, kGetPhpUrl},
        {"recognised account, superseded",
         Entry::autoDetected,
         Ending::superseded,
         notApplied,
         ImportPhase::idle,
         {},
         {},
         true,
         {}},
        {"connect, canceled", Entry::connect, Ending::canceled, canceled, ImportPhase::idle, {}, {}, false, {}},
        {"connect, typed",
         Entry::connect,
         Ending::typed,
         XtreamConnectResult{false, kXtreamFailure.title(), kXtreamFailure.message()},
         ImportPhase::failed,
         kXtreamFailure.title(),
         kXtreamFailure.message(),
         false,
         {}},
        {"connect, other",
         Entry::connect,
         Ending::other,
         XtreamConnectResult{false, "Xtream Connection Failed", redactedOtherFailure()},
         ImportPhase::failed,
         "Xtream Connection Failed",
         redactedOtherFailure(),
         false,
         {}},
        {"connect, superseded", Entry::connect, Ending::superseded, superseded, ImportPhase::idle, {}, {}, true, {}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        ControllerRig rig;
        PlayerControllerPeer &controller = rig.build();
        CallScript &service = serviceScript(rig, c.entry);
        const QString operation = serviceOperation(c.entry);
        // Holding the call keeps the import in flight, which leaves room to cancel or supersede it
        // before the service answers.
        service.hold(operation);
        // A failure is queued only for the two exception endings. In the canceled and superseded
        // rows the service call itself does not fail, so the outcome must come from the import
        // having lost its place.
        if (c.ending == Ending::typed) service.failNext(operation, typedFailure(c.entry));
        if (c.ending == Ending::other) service.failNext(operation, std::make_exception_ptr(kOtherFailure));
        QCoro::Task<XtreamConnectResult> running = startImport(controller, c.entry, true);
        // Shows that the silent start raised the flag; without this, finding it cleared at the end
        // would prove nothing.
        ASSERT_TRUE(controller.isBackgroundRefreshing());

        // Filled for one ending only. emplace is needed because the reference member makes
        // NewerImport impossible to assign.
        std::optional<NewerImport> newer;
        // Both happen before the release, so the service's answer reaches an import that is
        // already canceled or overtaken.
        if (c.ending == Ending::canceled) controller.m_importTracker.cancelCurrent();
        if (c.ending == Ending::superseded) newer.emplace(startNewerSilentImport(rig, controller, c.entry));
        service.release(operation);
        EXPECT_EQ(runTask(std::move(running)), c.result);

        EXPECT_EQ(controller.importPhase(), c.phase);
        EXPECT_EQ(controller.playlistErrorTitle(), c.errorTitle);
        EXPECT_EQ(controller.playlistErrorMessage(), c.errorMessage);
        EXPECT_EQ(controller.isBackgroundRefreshing(), c.backgroundRefreshing);
        // Nothing is on screen in these rows, so even a silent failure must not go to the banner.
        EXPECT_EQ(controller.backgroundRefreshError(), std::nullopt);
        EXPECT_EQ(controller.pendingM3uFallbackUrl(), c.pendingFallbackUrl);
        EXPECT_EQ(controller.playlist(), nullptr);
        // The message is unset in rows without an error, hence the empty default.
        EXPECT_FALSE(controller.playlistErrorMessage().value_or("").contains("opensesame"));
        // The newer import is let go only after the checks, as its completion would change the
        // very state they read. Its success also shows that the older one's late ending did it no
        // harm.
        if (newer) {
            newer->script.release(newer->operation);
            EXPECT_TRUE(runTask(std::move(newer->task)).success);
        }
    }
}

// The table's last column: a failure that arrives after another import took over leaves the error state
// alone, but a connect still tells its caller what failed.
TEST(PlayerControllerImportFailures, AFailureOfASupersededImportChangesNothingYetAConnectStillDescribesIt) {
    struct Case {
        const char *name;
        Entry entry;
        Ending ending;
        // Imports that yield a bool stay without text here too, while connect returns the same
        // title and message as when it fails unchallenged.
        XtreamConnectResult result;
    };
    const Case cases[] = {
        {"address, typed", Entry::url, Ending::typed, {false, std::nullopt, std::nullopt}},
        {"file, other", Entry::file, Ending::other, {false, std::nullopt, std::nullopt}},
        {"recognised account, typed", Entry::autoDetected, Ending::typed, {false, std::nullopt, std::nullopt}},
        {"connect, typed", Entry::connect, Ending::typed, {false, kXtreamFailure.title(), kXtreamFailure.message()}},
        {"connect, other", Entry::connect, Ending::other, {false, "Xtream Connection Failed", redactedOtherFailure()}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        ControllerRig rig;
        PlayerControllerPeer &controller = rig.build();
        CallScript &service = serviceScript(rig, c.entry);
        const QString operation = serviceOperation(c.entry);
        service.hold(operation);
        // Queued before the start but delivered on release, so the exception arrives once the
        // newer import has taken over.
        service.failNext(operation,
                         c.ending == Ending::typed ? typedFailure(c.entry) : std::make_exception_ptr(kOtherFailure));
        // Started in the foreground, so the background flag checked below can have come only from
        // the newer import.
        QCoro::Task<XtreamConnectResult> running = startImport(controller, c.entry, false);
        NewerImport newer = startNewerSilentImport(rig, controller, c.entry);
        service.release(operation);
        EXPECT_EQ(runTask(std::move(running)), c.result);

        EXPECT_EQ(controller.playlistErrorTitle(), std::nullopt);
        // Matters for the recognised account: the same failure would leave kGetPhpUrl here had no
        // other import taken over.
        EXPECT_EQ(controller.pendingM3uFallbackUrl(), std::nullopt);
        EXPECT_TRUE(controller.isBackgroundRefreshing()); // the newer import's
        // Lets the held import run to its end before the rig goes away.
        newer.script.release(newer.operation);
        EXPECT_TRUE(runTask(std::move(newer.task)).success);
    }
}

// The "showing cached library" banner speaks of the shown catalogue's own refresh only; another source's
// failed import names that source in the error and leaves the shown one's state alone.
TEST(PlayerControllerImportFailures, ACatalogueOnScreenTurnsASilentFailureIntoTheBannerOnly) {
    struct Case {
        const char *name;
        bool silent;
        bool catalogueShown;
        // Whether the import's existingSourceId equals the id of the catalogue on screen. With
        // nothing loaded it makes no difference to the expected banner, which stays empty.
        bool ofShownSource;
        ImportPhase phase;
        bool errorShown;
        bool bannerShown;
    };
    // The first row is the only one without an error: the phase stays ready because the catalogue
    // remains usable. In the foreground the same failure shows both error and banner, and for
    // another source the error alone, silent or not.
    const Case cases[] = {
        {"silent over a catalogue: banner only", true, true, true, ImportPhase::ready, false, true},
        {"foreground over a catalogue: error and banner", false, true, true, ImportPhase::failed, true, true},
        {"silent with nothing loaded: the error, like a foreground one", true, false, true, ImportPhase::failed, true,
         false},
        {"foreground with nothing loaded", false, false, true, ImportPhase::failed, true, false},
        {"another source over a catalogue: its named error, no banner", false, true, false, ImportPhase::failed, true,
         false},
        {"another source, silent, over a catalogue: its named error, no banner", true, true, false, ImportPhase::failed,
         true, false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        ControllerRig rig;
        PlayerControllerPeer &controller = rig.build();
        const PlaylistDocumentPtr shown = libraryDocument();
        if (c.catalogueShown) {
            controller.applyPlaylistDocument(shown, true);
            // Set by hand because the document is applied directly and not through an import. This
            // is the id that the target below matches or misses.
            controller.m_loadedSourceId = QStringLiteral("src_shown");
        }
        // No hold is needed, as nothing has to happen between the start and the failure.
        rig.playlistLoader->script.failNext("loadFromUrl", std::make_exception_ptr(kPlaylistFailure));
        const QString target = c.ofShownSource ? QStringLiteral("src_shown") : QStringLiteral("src_other");
        EXPECT_FALSE(runTask(controller.loadPlaylistFromUrl(
            kPlaylistUrl, {.existingSourceId = target, .playlistName = "Other list", .silentBackground = c.silent})));

        EXPECT_EQ(controller.importPhase(), c.phase);
        EXPECT_FALSE(controller.isPlaylistLoading());
        EXPECT_EQ(controller.playlistLoadingMessage(), std::nullopt);
        EXPECT_EQ(controller.playlistErrorTitle().has_value(), c.errorShown);
        // The banner carries the exception's message without its title.
        EXPECT_EQ(controller.backgroundRefreshError(),
                  c.bannerShown ? std::optional<QString>(kPlaylistFailure.message()) : std::nullopt);
        // The source is named only when a different catalogue is on screen, where the error could
        // otherwise be taken to concern the one shown.
        EXPECT_EQ(controller.playlistErrorSourceName(),
                  c.catalogueShown && !c.ofShownSource ? std::optional<QString>("Other list") : std::nullopt);
        EXPECT_FALSE(controller.isBackgroundRefreshing());
        // Compares against the very document applied above, so a replacement with equal content
        // would fail too.
        EXPECT_EQ(controller.playlist(), c.catalogueShown ? shown : nullptr);
    }
}

// A vault write that fails once the save step has made the source active: its catalogue is shown and the
// failure is told over it. A failure before that switch is another source's: the catalogue shown stays, with no
// refresh failure of its own, and the error names the source that failed.
TEST(PlayerControllerImportFailures, ASaveFailureAfterTheSwitchShowsTheCatalogueWithTheFailure) {
    const std::runtime_error diskFull("No space left on device while writing the library cache");
    // Expected texts go through the sanitizer as well, so the rows hold whatever it makes of the
    // message.
    const QString diskFullText = SafeLogger::sanitizeText(QString::fromUtf8(diskFull.what()));
    struct Case {
        const char *name;
        Entry entry;
        bool silent;
        bool failBeforeSwitch; // the progress commit of the leaving source fails instead of the cache save
        XtreamConnectResult result;
        // Whether the newly loaded catalogue replaced the previous one, which depends on the
        // failure coming after or before the switch.
        bool applied;
        ImportPhase phase;
        std::optional<QString> errorTitle;
        // Unset only in the row that fails before the switch. For the recognised account it is the
        // whole validation text with the disk error inside, not the bare error.
        std::optional<QString> bannerText;
        std::optional<QString> errorSourceName;
    };
    const Case cases[] = {
        {"address, foreground",
         Entry::url,
         false,
         false,
         {false, std::nullopt, std::nullopt},
         true,
         ImportPhase::failed,
         "Remote Playlist Failed",
         diskFullText,
         std::nullopt},
        {"address, silent: banner only",
         Entry::url,
         true,
         false,
         {false, std::nullopt, std::nullopt},
         true,
         ImportPhase::ready,
         std::nullopt,
         diskFullText,
         std::nullopt},
        {"file, foreground",
         Entry::file,
         false,
         false,
         {false, std::nullopt, std::nullopt},
         true,
         ImportPhase::failed,
         "Playlist Import Error",
         diskFullText,
         std::nullopt},
        {"connect",
         Entry::connect,
         false,
         false,
         {false, "Xtream Connection Failed", diskFullText},
         true,
         ImportPhase::failed,
         "Xtream Connection Failed",
         diskFullText,
         std::nullopt},
        {"recognised account with fallback: no fallback once switched",
         Entry::autoDetected,
         false,
         false,
         {false, std::nullopt, std::nullopt},
         true,
         ImportPhase::failed,
         "Xtream API Validation Failed",
         validationFailedMessage(diskFullText),
         std::nullopt},
        {"address, failing before the switch",
         Entry::url,
         false,
         true,
         {false, std::nullopt, std::nullopt},
         false,
         ImportPhase::failed,
         "Remote Playlist Failed",
         std::nullopt,
         "Loaded title"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        ControllerRig rig;
        PlayerControllerPeer &controller = rig.build();
        // A single channel, so the count of three expected after a switch cannot come from this
        // document.
        const PlaylistDocumentPtr previous = DocumentBuilder().channel("old", "News").build();
        // Gives the controller a source to leave; the row that fails before the switch expects to
        // find this id still active.
        controller.m_activeSourceId = "src_old";
        controller.applyPlaylistDocument(previous, false);
        // The progress commit fails while the old source is being left, the cache save after the
        // new one has become active. Only one of the two is armed in each row.
        if (c.failBeforeSwitch)
            controller.seams.failNext("_commitActiveVodProgress", std::make_exception_ptr(diskFull));
        else
            rig.vault->script.failNext("saveLibraryCache", std::make_exception_ptr(diskFull));
        // The document's source type follows the service the entry uses, and it is queued on both
        // services so the switch below needs no setup of its own.
        const PlaylistDocumentPtr loaded =
            libraryDocument(c.entry == Entry::url || c.entry == Entry::file ? PlaylistSourceType::remoteUrl
                                                                            : PlaylistSourceType::xtreamCodes);
        rig.playlistLoader->results.push(loaded);
        rig.xtream->libraries.push(loaded);
        QStringList phases;
        // Captures the list by reference, which is sound because runTask finishes the import
        // within this iteration.
        const ImportProgress record = [&phases](ImportPhase phase, const QString &) { phases.append(enumName(phase)); };

        XtreamConnectResult result;
        // The calls are spelled out here because startImport passes neither a progress callback
        // nor rememberOnDevice. Only the address call reads c.silent, so a silent row for another
        // entry would need its call changed as well. The bool imports fill in success alone and
        // leave both texts unset.
        switch (c.entry) {
        case Entry::url:
            result.success = runTask(controller.loadPlaylistFromUrl(
                kPlaylistUrl, {.onProgress = record, .rememberOnDevice = true, .silentBackground = c.silent}));
            break;
        case Entry::file:
            result.success = runTask(
                controller.loadPlaylistFromFile(kPlaylistPath, {.onProgress = record, .rememberOnDevice = true}));
            break;
        case Entry::autoDetected:
            result.success = runTask(controller.loadPlaylistFromUrl(
                kGetPhpUrl, {.fallbackToM3uOnXtreamFailure = true, .onProgress = record, .rememberOnDevice = true}));
            break;
        case Entry::connect:
            result = runTask(
                controller.connectXtreamCodes(xtreamAccount(), {.onPhaseProgress = record, .rememberOnDevice = true}));
            break;
        }
        EXPECT_EQ(result, c.result);
        // Holds for the silent row too: its phase ends as ready because a catalogue is on screen,
        // yet the progress callback must not announce a finished import whose save failed.
        EXPECT_FALSE(phases.contains("ready"));
        // The recognised account allows the playlist fallback, so a count of zero shows it was not
        // tried after the switch. The file import is zero because it calls loadFromFile.
        EXPECT_EQ(rig.playlistLoader->script.count("loadFromUrl"), c.entry == Entry::url ? 1 : 0);

        // Fatal, since the lines below dereference the playlist.
        ASSERT_NE(controller.playlist(), nullptr);
        if (c.applied) {
            EXPECT_EQ(controller.playlist()->channels().size(), 3u);
            EXPECT_NE(controller.activeSourceId(), std::optional<QString>("src_old"));
            // The new source's id is not known in advance, so the test asks only that it is no
            // longer the old one and that the shown catalogue and the active source agree.
            EXPECT_EQ(controller.loadedSourceId(), controller.activeSourceId());
        } else {
            EXPECT_EQ(controller.playlist(), previous);
            EXPECT_EQ(controller.activeSourceId(), std::optional<QString>("src_old"));
            // A failure before the switch must stop the import before the vault is touched at all.
            EXPECT_TRUE(rig.vault->script.calls().isEmpty());
        }
        EXPECT_EQ(controller.importPhase(), c.phase);
        EXPECT_EQ(controller.playlistErrorTitle(), c.errorTitle);
        EXPECT_EQ(controller.backgroundRefreshError(), c.bannerText);
        EXPECT_EQ(controller.playlistErrorSourceName(), c.errorSourceName);
        EXPECT_FALSE(controller.isBackgroundRefreshing());
    }
}

// A remembered import whose secret cannot be sealed or written says what stopped it on this system, under the
// usual title, and the vault's log, which the Advanced page lists, keeps the cause. The rig's data folder holds
// the key file and the vault; the folder's mode is obeyed even when the tests run as root.
TEST(PlayerControllerImportFailures, ARememberedImportThatCannotSealNamesTheKeyFileOrTheDataFolder) {
    // The mode is set by chmod after closing, as the permissions given at creation depend on the
    // process umask.
    const auto writeKey = [](const QString &key, mode_t mode) {
        QFile file(key);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(QByteArray(32, 'k'));
        file.close();
        EXPECT_EQ(::chmod(QFile::encodeName(key).constData(), mode), 0);
    };
    // Returned by each arrangement because the expected message contains folder paths that exist
    // only once the rig does.
    struct Failure {
        QString shown; // the import's message
        // The verb in the vault's log line: "seal" when the secret could not be encrypted, "save"
        // when it was encrypted but not stored.
        const char *step;
    };
    struct Case {
        const char *name;
        std::function<Failure(const QString &dataFolder, const QString &vaultFolder)> arrange;
    };
    const Case cases[] = {
        {"a key file restored with mode 0644",
         [&](const QString &folder, const QString &) {
             // 0644 lets group and others read the key, and the seal is expected to refuse it for
             // that reason.
             writeKey(folder + "/vault.key", 0644);
             return Failure{"Failed to encrypt secret payload: the key file " + folder +
                                "/vault.key is readable by others (mode 0644).",
                            "seal"};
         }},
        {"a read-only data folder",
         [](const QString &folder, const QString &) {
             // 0555 takes away the write bit, so nothing new can be created in the folder; with no
             // key file present, the seal is already the step that fails.
             EXPECT_EQ(::chmod(QFile::encodeName(folder).constData(), 0555), 0);
             return Failure{"Failed to encrypt secret payload: the data folder " + folder +
                                " is read-only (permission denied).",
                            "seal"};
         }},
        // The seal holds; the sealed bytes cannot be written.
        {"a read-only data folder that holds the key file",
         [&](const QString &folder, const QString &vault) {
             // The key has to be written before the folder becomes read-only, or it could not be
             // created. Mode 0600 keeps it private to its owner, so sealing passes and the failure
             // moves on to creating the vault's directory.
             writeKey(folder + "/vault.key", 0600);
             EXPECT_EQ(::chmod(QFile::encodeName(folder).constData(), 0555), 0);
             return Failure{"Cannot create directory: Permission denied, path = '" + vault + "'", "save"};
         }},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        ControllerRig rig;
        // Done before build, so the controller meets the damaged folder from its start.
        const Failure failure = c.arrange(rig.vault->root(), rig.vault->directory());
        PlayerControllerPeer &controller = rig.build();
        rig.xtream->libraries.push(libraryDocument(PlaylistSourceType::xtreamCodes));

        XtreamConnectResult result;
        {
            // Root would ignore the folder's mode, so the override is dropped for the import
            // alone, and the assertion stops the test if that did not work. The chmod after the
            // block gives the owner write access again, without which the folder could not be
            // emptied.
            const testing::WithoutPermissionOverride asAnyUser;
            ASSERT_TRUE(asAnyUser.active());
            result = runTask(controller.connectXtreamCodes(xtreamAccount(), {.rememberOnDevice = true}));
        }
        ::chmod(QFile::encodeName(rig.vault->root()).constData(), 0700);

        const QString &shown = failure.shown;
        // The extra parentheses keep the commas inside the braces from splitting the macro's
        // arguments.
        EXPECT_EQ(result, (XtreamConnectResult{false, "Xtream Connection Failed", shown}));
        EXPECT_EQ(controller.playlistErrorTitle(), std::optional<QString>("Xtream Connection Failed"));
        EXPECT_EQ(controller.playlistErrorMessage(), std::optional<QString>(shown));
        // The secret comes first: when it cannot be stored, the library cache is not attempted.
        EXPECT_EQ(rig.vault->script.count("saveLibraryCache"), 0);

        QStringList logged;
        for (const SafeLogEntry &entry : rig.logger.entries())
            logged << entry.tag() + ": " + entry.message();
        // The id is part of the expected log line, and dereferencing an unset optional would be
        // undefined.
        ASSERT_TRUE(controller.activeSourceId().has_value());
        // contains matches a whole entry, so tag, step, source id and cause must all agree, as in
        // "SourceVaultStorage: Could not seal the secret of <id>: Failed to encrypt ...".
        EXPECT_TRUE(
            logged.contains(QStringLiteral("SourceVaultStorage: Could not %1 the secret of ").arg(failure.step) +
                            *controller.activeSourceId() + ": " + shown))
            << logged.join('\n').toStdString();
        // Joined into one text because the checks below look for fragments anywhere in the log,
        // not for whole entries.
        const QString log = logged.join('\n');
        // These terms belong to another platform's secret storage and would mislead a reader of
        // this system's log.
        for (const char *foreign : {"Windows", "DPAPI", "CryptProtectData"})
            EXPECT_FALSE(log.contains(QLatin1String(foreign))) << log.toStdString();
        EXPECT_FALSE(log.contains(xtreamAccount().password)) << log.toStdString();
    }
}

} // namespace
} // namespace nimbral
