/*
 * Runs the pairing QR verification for a session that arrives, one that is refused and an account
 * dialog that cannot open. The opened dialog starts the request for a session in the background,
 * while the verification polls for its outcome, takes a picture and writes a report. Each case
 * then compares the recorded pictures, poll waits, dialog closes and report fields. Time passes at
 * once, so even the longest wait costs the test nothing.
 */
#include "harness/companion_qr_verification.h"

#include "companion_run.h"
#include "core/async/run_detached.h"
#include "support/controller/companion_fixtures.h"
#include "support/qstring_print.h"
#include "support/run_task.h"

#include <gtest/gtest.h>

namespace nimbral {
namespace {

using namespace std::chrono_literals;
using testing::CompanionRun;
using testing::keysOf;
using testing::runTask;

const QString kScreenshot = QStringLiteral("91_live_windows_companion_qr_verified.png");
const QString kReport = QStringLiteral("companion_qr_verification.json");

TEST(CompanionQrVerificationTest, PhotographsAndReportsTheSessionWhenItArrivesAndAfterTheLastPollWhenItNeverDoes) {
    struct Case {
        const char *name;
        bool dialogHost;
        bool sessionArrives;
        QStringList screenshots;
        int pollWaits;
        int closes;
    };
    // A session that never comes is polled for 40 times at 250 ms, ten seconds of recorded time,
    // and is still photographed and reported. Without a dialog the run ends before the first poll,
    // with no picture and nothing to close.
    const Case cases[] = {
        // Even a session already there is looked for only after one period.
        {"the session arrives", true, true, {kScreenshot}, 1, 1},
        {"the session never arrives", true, false, {kScreenshot}, 40, 1},
        {"no dialog host", false, true, {}, 0, 0},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        CompanionRun run;
        PlayerController &controller = run.rig.controller();
        testing::registerCompanionDevice(run.rig, run.rig.controller());
        // The portal's answer is prepared before the run, since the request goes out as soon as
        // the dialog opens. In the other branch the text of the refusal is what the report must
        // carry as its pairing error.
        if (c.sessionArrives)
            run.rig.companionPortal->pairingSessions.push(testing::pairingSession(QStringLiteral("session-1")));
        else
            run.rig.companionPortal->script.failAlways(
                QStringLiteral("createPairingSession"),
                testing::portalFailure(QStringLiteral("RATE_LIMITED"), QStringLiteral("Too many pairing requests.")));
        run.dialogHost = c.dialogHost;
        // The dialog asks for a session as it opens.
        run.onDialogOpened = [&controller] {
            async::runDetached(controller.generateCompanionPairingSession(QStringLiteral("playlists")), {});
        };

        runTask(runCompanionQrVerification(run.tools()), nimbral::testing::kPatientWait);

        // The whole list is compared, so the starting line must be the only one under this tag in
        // every case, the refused session included.
        EXPECT_EQ(run.lines(QStringLiteral("CompanionQrVerifier")),
                  QStringList{"=== Starting Live Companion Account & Device QR UI Verification ==="});
        EXPECT_EQ(run.screenshots, c.screenshots);
        EXPECT_EQ(run.pollWaits(), c.pollWaits);
        EXPECT_EQ(run.dialogsClosed, c.closes);
        const json::Json report = run.report(kReport);
        // Without a dialog no report file is written, which the helper returns as null. The loop
        // moves on here because the checks below need an object.
        if (!c.dialogHost) {
            EXPECT_TRUE(report.is_null());
            continue;
        }
        ASSERT_TRUE(report.is_object());
        EXPECT_EQ(keysOf(report),
                  (std::vector<std::string>{"verifiedAt", "deviceId", "portalBaseUrl", "isRegisteredOnServer",
                                            "lastSyncError", "pairingSessionError", "pairingSession",
                                            "savedSourcesCount", "savedSourceIds", "savedSourceNames"}));
        EXPECT_EQ(report["isRegisteredOnServer"], true);
        EXPECT_TRUE(report["lastSyncError"].is_null());
        EXPECT_EQ(report["savedSourceIds"], json::Json::array());
        // Session and error exclude each other: whichever did not occur is null in the report.
        if (c.sessionArrives) {
            EXPECT_TRUE(report["pairingSessionError"].is_null());
            EXPECT_EQ(keysOf(report["pairingSession"]),
                      (std::vector<std::string>{"sessionId", "intent", "pairingCode", "matchingConfirmationCode",
                                                "qrTargetUrl", "expiresAt"}));
            EXPECT_EQ(report["pairingSession"]["sessionId"], "session-1");
        } else {
            EXPECT_TRUE(report["pairingSession"].is_null());
            EXPECT_EQ(report["pairingSessionError"], "Too many pairing requests.");
        }
    }
}

} // namespace
} // namespace nimbral
