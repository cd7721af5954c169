/*
 * Checks how the controller handles the parental PIN: enabling, changing, disabling and unlocking,
 * and preference edits that could weaken the protection. A test builds a fresh rig, usually puts
 * the controller into a known parental state with arrangeParental, and drives the coroutine
 * operations to completion through runTask. Results are read back from the controller, from the
 * recorded seam, vault and store activity, and from the preferences file on disk. Tests of
 * refusals take an Untouched once the arranging is done and check it before the next operation
 * that is meant to succeed.
 */
#include "application/player_controller.h"
#include "application/preference_keys.h"

#include "core/json/json.h"
#include "domain/models/parental_pin.h"
#include "support/controller/controller_rig.h"
#include "support/controller/document_builder.h"
#include "support/controller/parental_arrangement.h"
#include "support/qstring_print.h"
#include "support/run_task.h"
#include "support/test_files.h"

#include <gtest/gtest.h>

#include <functional>

namespace nimbral {
namespace {

using testing::arrangeParental;
using testing::ControllerRig;
using testing::DocumentBuilder;
using testing::idsOf;
using testing::ParentalArrangement;
using testing::PlayerControllerPeer;
using testing::runTask;
using testing::verifierOf1234;

// What a refused or failed operation must leave alone, taken before it runs.
struct Untouched {
    // Takes its picture from the rig as it stands now, so it has to be built after the state is
    // arranged: whatever is recorded between here and check() makes the check fail.
    explicit Untouched(ControllerRig &rig)
        : rig(rig), preferences(json::dump(rig.controller().playbackPreferences().toJson())),
          unlocked(rig.controller().isParentalSessionUnlocked()), notifications(rig.notifications()),
          vaultCalls(rig.vault->script.calls().size()), storeWrites(rig.store->writes().size()),
          seamCalls(rig.controller().seams.calls().size()) {}

    // Uses EXPECT rather than ASSERT, so a refusal that leaks in several places reports all of
    // them in one run.
    void check() const {
        // The stored PIN is compared as text: a fresh verifier of the same PIN would differ.
        EXPECT_EQ(json::dump(rig.controller().playbackPreferences().toJson()), preferences);
        EXPECT_EQ(rig.controller().isParentalSessionUnlocked(), unlocked);
        // A refusal must be silent: even a notification without a change behind it would fail
        // here.
        EXPECT_EQ(rig.notifications(), notifications);
        EXPECT_EQ(rig.vault->script.calls().size(), vaultCalls);
        EXPECT_EQ(rig.store->writes().size(), storeWrites);
        // An equal count also rules out a recompute of the sections, which the controller records
        // as a seam call.
        EXPECT_EQ(rig.controller().seams.calls().size(), seamCalls);
    }

    // Held by reference, so the rig has to outlive this object; the tests declare it after the rig
    // in the same scope.
    ControllerRig &rig;
    QByteArray preferences;
    bool unlocked;
    int notifications;
    // Lengths of the three logs, not their contents. The same length later means that nothing was
    // appended in between.
    qsizetype vaultCalls;
    qsizetype storeWrites;
    qsizetype seamCalls;
};

// Reads the file from disk instead of asking the controller, so a test that uses it sees what was
// written and not just what is in memory.
json::Json savedPreferences(ControllerRig &rig) {
    return json::parse(testing::readFileBytes(rig.vault->preferencesFile())).value;
}

// ---------------------------------------------------------------- enabling

TEST(PlayerControllerParentalPin, EnablingRefusesAPinOutsideFourToEightDigits) {
    // Three and nine digits lie just outside the range. "12a4" and "12 34" have an allowed length
    // but hold something other than digits, so an inner blank is not trimmed away. The last one is
    // 1234 in Arabic-Indic digits, which shows that being a Unicode digit is not enough.
    for (const char16_t *pin : {u"123", u"123456789", u"12a4", u"", u"12 34", u"\u0661\u0662\u0663\u0664"}) {
        SCOPED_TRACE(QString::fromUtf16(pin).toStdString());
        // A new rig for each PIN keeps one refusal from affecting the counts of the next.
        ControllerRig rig;
        PlayerControllerPeer &controller = rig.build();
        const Untouched untouched(rig);
        EXPECT_FALSE(runTask(controller.enableParentalControl(QString::fromUtf16(pin))));
        untouched.check();
        EXPECT_FALSE(controller.isParentalControlActive());
    }
}

TEST(PlayerControllerParentalPin, EnablingStoresAVerifierOfTheTrimmedPinTurnsAdultBlockingOnAndStaysLocked) {
    ControllerRig rig;
    PlayerControllerPeer &controller = rig.build();
    // Adult blocking starts off, so finding it on afterwards can only be the work of enabling.
    arrangeParental(controller, {.enabled = false, .storedPin = "", .blockAdult = false});

    // The blanks around the PIN are dropped before it is hashed: " 2468 " must later be matched by
    // plain "2468".
    EXPECT_TRUE(runTask(controller.enableParentalControl(" 2468 ")));
    EXPECT_TRUE(controller.isParentalControlActive());
    EXPECT_TRUE(controller.playbackPreferences().parentalBlockAdultCategories());
    // Whoever sets the PIN is not thereby unlocked; the restrictions apply at once.
    EXPECT_FALSE(controller.isParentalSessionUnlocked());
    const QString stored = controller.playbackPreferences().parentalPin();
    EXPECT_TRUE(ParentalPin::isHashed(stored));
    EXPECT_FALSE(stored.contains("2468"));
    EXPECT_TRUE(controller.verifyParentalPin(u"2468"));
    // The entered PIN is trimmed as well, tabs included, so padding on either side never decides
    // the answer.
    EXPECT_TRUE(controller.verifyParentalPin(u"\t2468 "));
    EXPECT_FALSE(controller.verifyParentalPin(u"2469"));
    // The file must hold the very text kept in memory. Hashing again for the save would give a
    // different verifier and fail here.
    EXPECT_EQ(json::textForm(savedPreferences(rig)["parentalPin"]), std::optional<QString>(stored));
    // Enabling changes what is hidden, so the lists must be computed anew. How often is left open.
    EXPECT_GE(controller.seams.count("_recomputeAllSections"), 1);
    EXPECT_GE(rig.notifications(), 1);
}

// Enabling replaces the PIN without asking for the old one, so it waits until the PIN has been entered.
TEST(PlayerControllerParentalPin, EnablingWhileActiveAndLockedIsRefusedAndAllowedOnceUnlocked) {
    ControllerRig rig;
    PlayerControllerPeer &controller = rig.build();
    // The default arrangement is active and locked, with a verifier of 1234 and adult blocking on.
    arrangeParental(controller, {});
    const Untouched untouched(rig);
    EXPECT_FALSE(runTask(controller.enableParentalControl("5678")));
    untouched.check();
    // The refused call must not have replaced the PIN with 5678.
    EXPECT_TRUE(controller.verifyParentalPin(u"1234"));

    // An ASSERT, because the steps below mean nothing if the session is still locked.
    ASSERT_TRUE(controller.verifyAndUnlockParentalSession(u"1234"));
    EXPECT_TRUE(runTask(controller.enableParentalControl("5678")));
    EXPECT_TRUE(controller.verifyParentalPin(u"5678"));
    EXPECT_FALSE(controller.verifyParentalPin(u"1234"));
    // Replacing the PIN ends the unlocked session, so the new PIN has to be entered before
    // anything restricted shows again.
    EXPECT_FALSE(controller.isParentalSessionUnlocked());
}

// ---------------------------------------------------------------- changing and disabling

TEST(PlayerControllerParentalPin, ChangingNeedsTheCurrentPinAndAValidNewOneAndChangesOnlyThePin) {
    struct Case {
        const char *name;
        const char *current;
        const char *next;
        bool changed;
    };
    // Only the last case passes: " 1234 " trims to the stored PIN and " 5678\t" to four digits. In
    // the others either the current PIN is wrong, or it is right and the new one has three digits,
    // a letter or nine digits.
    const Case cases[] = {
        {"a wrong current PIN", "9999", "5678", false},     {"a new PIN too short", "1234", "567", false},
        {"a new PIN with a letter", "1234", "56a8", false}, {"a new PIN too long", "1234", "123456789", false},
        {"both padded", " 1234 ", " 5678\t", true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        ControllerRig rig;
        PlayerControllerPeer &controller = rig.build();
        // Adult blocking off and the session unlocked are the opposite of what enabling leaves
        // behind, so a change that went through the enabling steps would show in the checks below.
        // The unlocked session also proves that the current PIN is asked for regardless.
        arrangeParental(controller, {.blockAdult = false, .unlocked = true});
        const Untouched untouched(rig);

        EXPECT_EQ(runTask(controller.changeParentalPin(c.current, c.next)), c.changed);
        if (!c.changed) {
            untouched.check();
            EXPECT_TRUE(controller.verifyParentalPin(u"1234"));
            continue;
        }
        EXPECT_FALSE(controller.verifyParentalPin(u"1234"));
        EXPECT_TRUE(controller.verifyParentalPin(u"5678"));
        EXPECT_TRUE(controller.playbackPreferences().parentalControlEnabled());
        EXPECT_FALSE(controller.playbackPreferences().parentalBlockAdultCategories());
        EXPECT_TRUE(controller.isParentalSessionUnlocked());
        // Which PIN is stored has no influence on what is hidden, so nothing is recomputed.
        EXPECT_EQ(controller.seams.count("_recomputeAllSections"), 0);
        EXPECT_TRUE(ParentalPin::verify(*json::textForm(savedPreferences(rig)["parentalPin"]), u"5678"));
    }
}

TEST(PlayerControllerParentalPin, DisablingNeedsThePinKeepsItAndLocksTheSession) {
    ControllerRig rig;
    PlayerControllerPeer &controller = rig.build();
    arrangeParental(controller, {.blockAdult = false, .unlocked = true});
    const Untouched untouched(rig);
    // An unlocked session is not enough: the PIN itself has to be given, and 4321 is not it.
    EXPECT_FALSE(runTask(controller.disableParentalControl("4321")));
    untouched.check();

    EXPECT_TRUE(runTask(controller.disableParentalControl(" 1234 ")));
    EXPECT_FALSE(controller.isParentalControlActive());
    EXPECT_FALSE(controller.isParentalSessionUnlocked());
    EXPECT_FALSE(controller.playbackPreferences().parentalBlockAdultCategories());
    // Compared as text: the verifier is the one from before, neither cleared nor hashed again.
    EXPECT_EQ(controller.playbackPreferences().parentalPin(), verifierOf1234());
    EXPECT_TRUE(controller.verifyParentalPin(u"1234"));
    EXPECT_GE(controller.seams.count("_recomputeAllSections"), 1);
    // The switch itself is saved as off, while the verifier stays for a later return.
    EXPECT_FALSE(savedPreferences(rig)["parentalControlEnabled"].get<bool>());

    // Enabling again takes whatever PIN is given.
    EXPECT_TRUE(runTask(controller.enableParentalControl("8642")));
    // With control off, the kept verifier of 1234 guards nothing, so 8642 takes its place without
    // 1234 being asked for.
    EXPECT_TRUE(controller.verifyParentalPin(u"8642"));
    EXPECT_FALSE(controller.verifyParentalPin(u"1234"));
}

TEST(PlayerControllerParentalPin, ASaveFailureReachesTheCallerAfterTheChange) {
    ControllerRig rig;
    PlayerControllerPeer &controller = rig.build();
    // Only the next save throws. The controller changes its preferences in memory before saving,
    // so the new PIN is in force although the file was not written, and the caller learns of it
    // through the exception.
    rig.vault->script.failNext("savePlaybackPreferences", std::make_exception_ptr(std::runtime_error("Disk full")));
    EXPECT_THROW(runTask(controller.enableParentalControl("2468")), std::runtime_error);
    EXPECT_TRUE(controller.isParentalControlActive());
    EXPECT_TRUE(controller.verifyParentalPin(u"2468"));
}

// ---------------------------------------------------------------- unlocking

TEST(PlayerControllerParentalPin, UnlockingNeedsTheRightPinAndAnnouncesOnlyTheFirstUnlock) {
    ControllerRig rig;
    PlayerControllerPeer &controller = rig.build();
    controller.applyPlaylistDocument(DocumentBuilder().channel("c1", "Kids").channel("c2", "News").build(), false);
    // Written straight into the member, past the lock operation, so the lists have to be
    // recomputed by hand below.
    controller.m_lockedCategoryKeys = {"liveTv:Kids"};
    arrangeParental(controller, {});
    controller._recomputeAllSections();
    // Drops the recompute just made, so that the count of 1 further down belongs to the unlock
    // alone.
    controller.seams.clearCalls();
    const Untouched untouched(rig);

    EXPECT_FALSE(controller.verifyAndUnlockParentalSession(u"4321"));
    untouched.check();
    // c1 sits in the locked "Kids" and stays hidden after the wrong PIN; c2 was never restricted.
    EXPECT_EQ(idsOf(*controller.filteredChannels()), QStringList{"c2"});

    EXPECT_TRUE(controller.verifyAndUnlockParentalSession(u" 1234"));
    EXPECT_TRUE(controller.isParentalSessionUnlocked());
    EXPECT_EQ(idsOf(*controller.filteredChannels()), QStringList({"c1", "c2"}));
    EXPECT_EQ(controller.seams.count("_recomputeAllSections"), 1);
    const int afterUnlock = rig.notifications();
    // Exactly one more than before the refused and the successful attempt together.
    EXPECT_EQ(afterUnlock, untouched.notifications + 1);

    // A right PIN in an already unlocked session still answers true, but nothing changes, so there
    // is neither a notification nor a recompute.
    EXPECT_TRUE(controller.verifyAndUnlockParentalSession(u"1234"));
    EXPECT_EQ(rig.notifications(), afterUnlock);
    EXPECT_EQ(controller.seams.count("_recomputeAllSections"), 1);
}

TEST(PlayerControllerParentalPin, EnabledWithoutAVerifierRestrictsNothingAndChecksNoPin) {
    struct Case {
        const char *name;
        QString stored;
    };
    // None of the three counts as a verifier, although the last begins like one.
    for (const Case &c :
         {Case{"no PIN", ""}, Case{"plain digits", "1234"}, Case{"a broken verifier", "pbkdf2-sha256$x"}}) {
        SCOPED_TRACE(c.name);
        ControllerRig rig;
        PlayerControllerPeer &controller = rig.build();
        controller.applyPlaylistDocument(DocumentBuilder().channel("c1", "Kids").channel("c2", "XXX").build(), false);
        // "Kids" is locked by key and "XXX" is an adult name, so each kind of restriction would
        // hide one channel if control were active. Seeing both channels proves that neither
        // applies.
        controller.m_lockedCategoryKeys = {"liveTv:Kids"};
        arrangeParental(controller, {.storedPin = c.stored});
        controller._recomputeAllSections();

        EXPECT_FALSE(controller.isParentalControlActive());
        EXPECT_EQ(idsOf(*controller.filteredChannels()), QStringList({"c1", "c2"}));
        // Matters most for the stored "1234": the digits are equal, but a PIN is never checked
        // against plain text.
        EXPECT_FALSE(controller.verifyParentalPin(u"1234"));
        EXPECT_FALSE(controller.verifyAndUnlockParentalSession(u"1234"));
    }
}

// ---------------------------------------------------------------- preference changes elsewhere

TEST(PlayerControllerParentalPin, WhileLockedPreferencesCannotLiftTheProtection) {
    const QString otherVerifier = ParentalPin::hash(u"9999");
    struct Case {
        const char *name;
        std::function<QCoro::Task<bool>(PlayerController &)> change;
        bool refused;
    };
    // Turns an edit of single fields into a change of the whole preferences. The current
    // preferences are copied when the change runs, not when the table is built, so the second run
    // starts from the state after unlocking. The edit is captured by value because it is called
    // after this lambda has returned.
    const auto updated = [](std::function<void(PlaybackPreferences::Changes &)> edit) {
        return [edit](PlayerController &c) {
            PlaybackPreferences::Changes changes;
            edit(changes);
            return c.updatePlaybackPreferences(c.playbackPreferences().copyWith(changes));
        };
    };
    // The last two cases show that it is the effect that counts, not the route: the same setter is
    // refused when it would lift adult blocking and accepted when the value stays true.
    const Case cases[] = {
        {"turning it off", updated([](auto &c) { c.parentalControlEnabled = false; }), true},
        {"clearing the PIN", updated([](auto &c) { c.parentalPin = QString(); }), true},
        {"another verifier", updated([&](auto &c) { c.parentalPin = otherVerifier; }), true},
        {"adult blocking off", updated([](auto &c) { c.parentalBlockAdultCategories = false; }), true},
        {"adult blocking off by its setter",
         [](PlayerController &c) { return c.setParentalBlockAdultCategories(false); }, true},
        {"the subtitle size alone", updated([](auto &c) { c.subtitleFontSize = 30.0; }), false},
        {"adult blocking as it is", [](PlayerController &c) { return c.setParentalBlockAdultCategories(true); }, false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        ControllerRig rig;
        PlayerControllerPeer &controller = rig.build();
        arrangeParental(controller, {});
        const Untouched untouched(rig);
        // The task answers true when the change was taken, the reverse of the refused column.
        EXPECT_EQ(runTask(c.change(controller)), !c.refused);
        if (c.refused) {
            untouched.check();
            // The same change is taken once the PIN has been entered.
            ASSERT_TRUE(controller.verifyAndUnlockParentalSession(u"1234"));
            // Taken after the unlock, so a difference can only come from the change itself.
            const QByteArray before = json::dump(controller.playbackPreferences().toJson());
            EXPECT_TRUE(runTask(c.change(controller)));
            EXPECT_NE(json::dump(controller.playbackPreferences().toJson()), before);
        } else {
            // An accepted change is saved once, even where it sets the value already there.
            EXPECT_EQ(rig.vault->script.count("savePlaybackPreferences"), 1);
            EXPECT_TRUE(controller.isParentalControlActive());
        }
    }
}

TEST(PlayerControllerParentalPin, TurningItOffThroughThePreferencesLocksTheSessionForNextTime) {
    ControllerRig rig;
    PlayerControllerPeer &controller = rig.build();
    arrangeParental(controller, {.unlocked = true});
    PlaybackPreferences::Changes off;
    off.parentalControlEnabled = false;
    // Accepted because the session is unlocked; while locked, the same edit is refused.
    EXPECT_TRUE(runTask(controller.updatePlaybackPreferences(controller.playbackPreferences().copyWith(off))));
    EXPECT_FALSE(controller.isParentalSessionUnlocked());

    PlaybackPreferences::Changes on;
    on.parentalControlEnabled = true;
    EXPECT_TRUE(runTask(controller.updatePlaybackPreferences(controller.playbackPreferences().copyWith(on))));
    EXPECT_TRUE(controller.isParentalControlActive());
    // The verifier was kept, so switching on makes control active again. Had the unlock survived
    // the time in between, nothing would be restricted now.
    EXPECT_FALSE(controller.isParentalSessionUnlocked());
}

TEST(PlayerControllerParentalPin, APlainPinFromAnOlderFileKeepsProtectingAndIsSavedOnlyAsAVerifier) {
    ControllerRig rig;
    // The file has to be in place before _loadPreferences reads it. The PIN is plain and padded on
    // purpose.
    testing::writeFileBytes(rig.vault->preferencesFile(),
                            R"({"version":1,"parentalControlEnabled":true,"parentalPin":" 4321 "})");
    PlayerControllerPeer &controller = rig.build();
    runTask(controller._loadPreferences());

    EXPECT_TRUE(controller.isParentalControlActive());
    // Loading already turns the plain PIN into a verifier in memory, before anything is saved.
    EXPECT_TRUE(ParentalPin::isHashed(controller.playbackPreferences().parentalPin()));
    PlaybackPreferences::Changes changes;
    // An unrelated edit, allowed while locked, that forces a save of all preferences, the
    // converted PIN among them.
    changes.subtitleFontSize = 30.0;
    EXPECT_TRUE(runTask(controller.updatePlaybackPreferences(controller.playbackPreferences().copyWith(changes))));

    const QByteArray file = testing::readFileBytes(rig.vault->preferencesFile());
    // The preferences are also kept as text in the store, so this second copy has to be free of
    // the digits too.
    const QString mirror = std::get<QString>(*rig.store->value(preference_keys::playbackPreferences));
    EXPECT_FALSE(file.contains("4321"));
    EXPECT_FALSE(mirror.contains("4321"));
    EXPECT_TRUE(ParentalPin::verify(*json::textForm(savedPreferences(rig)["parentalPin"]), u"4321"));
    // The loaded " 4321 " was trimmed before hashing, so the user's PIN still works.
    EXPECT_TRUE(controller.verifyAndUnlockParentalSession(u"4321"));
}

} // namespace
} // namespace nimbral
