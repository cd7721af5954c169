// The end of the process: a change made just before the window closes, or just before SIGTERM or SIGINT, is there
// at the next start; the player itself ends normally on those signals and removes what cut saves left.
#include "support/beside_program.h"
#include "support/qstring_print.h"
#include "support/run_task.h"
#include "support/test_files.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <csignal>
#include <gtest/gtest.h>
#include <optional>

namespace nimbral {
namespace {

using namespace std::chrono_literals;

constexpr int kHangGuardMs = 180000;

class SavesAtExitProcessTest : public ::testing::Test {
protected:
    void SetUp() override {
        if (qEnvironmentVariableIsEmpty("DISPLAY")) GTEST_SKIP() << "needs a display: run under xvfb-run";
        ASSERT_TRUE(m_scratch.isValid());
        for (const char *folder : {"data", "work", "tmp"})
            ASSERT_TRUE(QDir(m_scratch.path()).mkdir(QString::fromLatin1(folder)));
    }

    QString folder(const char *name) const { return m_scratch.filePath(QString::fromLatin1(name)); }
    QString appFolder() const { return folder("data") + QStringLiteral("/ZozozavEROD"); }

    void start(QProcess &process, const QString &program, const QStringList &arguments) {
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QStringLiteral("LOCALAPPDATA"), folder("data"));
        environment.insert(QStringLiteral("TMPDIR"), folder("tmp"));
        environment.insert(QStringLiteral("NIMBRAL_UI_TEST_RUNNER"), QStringLiteral("1"));
        process.setProcessEnvironment(environment);
        process.setWorkingDirectory(folder("work"));
        process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        process.start(program, arguments);
        ASSERT_TRUE(process.waitForStarted(kHangGuardMs));
    }

    // Reads lines of the process's output until one equals `line`; false when it ends or the guard passes first.
    static bool waitForLine(QProcess &process, const QString &line, QStringList *seen) {
        for (;;) {
            while (process.canReadLine()) {
                const QString read = QString::fromUtf8(process.readLine()).trimmed();
                seen->append(read);
                if (read == line) return true;
            }
            if (process.state() == QProcess::NotRunning || !process.waitForReadyRead(kHangGuardMs)) {
                while (process.canReadLine())
                    seen->append(QString::fromUtf8(process.readLine()).trimmed());
                return seen->contains(line);
            }
        }
    }

    // A process that outlives the guard is killed and waited for, so its end reads as the crash it is.
    static void endOrKill(QProcess &process) {
        if (process.waitForFinished(kHangGuardMs)) return;
        ADD_FAILURE() << "still running after " << kHangGuardMs << " ms";
        process.kill();
        process.waitForFinished();
    }

    static void expectNormalEnd(QProcess &process) {
        endOrKill(process);
        EXPECT_EQ(process.exitStatus(), QProcess::NormalExit);
        EXPECT_EQ(process.exitCode(), 0);
    }

    QStringList runProbe(const QStringList &arguments) {
        QProcess process;
        start(process, testing::besideProgram(NIMBRAL_SAVES_PROBE), arguments);
        QStringList lines;
        endOrKill(process);
        for (const QByteArray &line : process.readAllStandardOutput().split('\n'))
            if (!line.isEmpty()) lines.append(QString::fromUtf8(line));
        EXPECT_EQ(process.exitCode(), 0) << lines.join(u'\n').toStdString();
        return lines;
    }

    QTemporaryDir m_scratch;
};

TEST_F(SavesAtExitProcessTest, AChangeMadeJustBeforeTheWindowClosesOrASignalEndsThePlayerIsThereAtTheNextStart) {
    struct Case {
        const char *name;
        const char *ending; // the probe's "change" argument
        std::optional<int> signalNumber;
    };
    const Case cases[] = {
        {"the window closed at once", "close", std::nullopt},
        {"SIGTERM, as at a logout", "wait", SIGTERM},
        {"SIGINT, as from Ctrl+C", "wait", SIGINT},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(QDir(folder("data")).removeRecursively() && QDir().mkpath(folder("data")));
        const QString playlist = folder("work") + QStringLiteral("/two.m3u");
        testing::writeFileBytes(playlist, "#EXTM3U\n#EXTINF:-1 tvg-id=\"one\",One\nhttp://127.0.0.1:9/one.ts\n"
                                          "#EXTINF:-1 tvg-id=\"two\",Two\nhttp://127.0.0.1:9/two.ts\n");
        ASSERT_EQ(runProbe({QStringLiteral("prepare"), playlist}), QStringList{"prepared"});

        QProcess changing;
        start(changing, testing::besideProgram(NIMBRAL_SAVES_PROBE),
              {QStringLiteral("change"), QString::fromLatin1(c.ending)});
        QStringList seen;
        ASSERT_TRUE(waitForLine(changing, QStringLiteral("changed"), &seen)) << seen.join(u'\n').toStdString();
        if (c.signalNumber) ::kill(static_cast<pid_t>(changing.processId()), *c.signalNumber);
        expectNormalEnd(changing);

        // The first channel's id, as the playlist import makes it.
        const QStringList report = runProbe({QStringLiteral("report")});
        ASSERT_EQ(report.size(), 2) << report.join(u'\n').toStdString();
        EXPECT_NE(report[0], QStringLiteral("restored: "));
        EXPECT_EQ(report[1], QStringLiteral("file: ") + report[0].mid(QStringLiteral("restored: ").size()));
        const QByteArray preferences = testing::readFileBytes(appFolder() + "/key_value_preferences.json");
        EXPECT_TRUE(preferences.contains(R"("nimbral.volume":37.0)")) << preferences.toStdString();
        EXPECT_TRUE(preferences.contains(R"("nimbral.ui_language_code":"de")")) << preferences.toStdString();
    }
}

// The player binary itself: what cut saves left is removed at start (the vault's own siblings only), and a signal
// ends it the way closing its window does.
TEST_F(SavesAtExitProcessTest, ThePlayerRemovesLeftoverSiblingsAtStartAndEndsNormallyOnASignal) {
    for (const int signalNumber : {SIGTERM, SIGINT}) {
        SCOPED_TRACE(signalNumber);
        const QString vault = appFolder() + QStringLiteral("/vault");
        const QStringList leftovers = {vault + "/sources_index.json.tmp", vault + "/activity/src_a.dpapi.tmp",
                                       appFolder() + "/key_value_preferences.json.tmp"};
        const QString foreign = vault + QStringLiteral("/activity/notes.tmp");
        for (const QString &file : leftovers + QStringList{foreign})
            testing::writeFileBytes(file, "cut short");

        QProcess player;
        start(player, testing::besideProgram(NIMBRAL_PLAYER_EXECUTABLE), {});
        ASSERT_TRUE(testing::spinUntil(
            [&] {
                return std::none_of(leftovers.begin(), leftovers.end(),
                                    [](const QString &f) { return QFile::exists(f); });
            },
            std::chrono::milliseconds(kHangGuardMs)));
        EXPECT_TRUE(QFile::exists(foreign));
        ::kill(static_cast<pid_t>(player.processId()), signalNumber);
        expectNormalEnd(player);
    }
}

} // namespace
} // namespace nimbral
