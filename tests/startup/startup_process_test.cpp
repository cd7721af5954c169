// The built player as a process: what its start-up leaves behind for the verification flags.
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include "support/beside_program.h"

namespace nimbral {
namespace {

// Starts the built player as a child process with a verification flag and checks what it leaves on
// disk. SetUp makes three folders in a scratch directory, run() points the child's environment and
// working folder at them and returns its exit code with its merged output, and logLines() and
// verifyFolders() then read what the child left there. One case covers a run that succeeds, the
// other a run that cannot get its temporary folder.
struct ProcessRun {
    int exitCode = -1;
    QString output;
};

// Runs the player in a fresh data root, working folder and temporary folder, as the UI test runner.
class StartupProcessTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The skip returns from SetUp and keeps the case body from running, so nothing later meets
        // the missing folders.
        if (qEnvironmentVariableIsEmpty("DISPLAY")) GTEST_SKIP() << "needs a display: run under xvfb-run";
        ASSERT_TRUE(m_scratch.isValid());
        for (const char *folder : {"data", "work", "tmp"})
            ASSERT_TRUE(QDir(m_scratch.path()).mkdir(QString::fromLatin1(folder)));
    }

    QString folder(const char *name) const { return m_scratch.filePath(QString::fromLatin1(name)); }

    ProcessRun run(const QStringList &arguments, const QString &temporaryFolder = {}) {
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QStringLiteral("LOCALAPPDATA"), folder("data"));
        environment.insert(QStringLiteral("TMPDIR"), temporaryFolder.isEmpty() ? folder("tmp") : temporaryFolder);
        environment.insert(QStringLiteral("NIMBRAL_UI_TEST_RUNNER"), QStringLiteral("1"));
        QProcess process;
        process.setProcessEnvironment(environment);
        process.setWorkingDirectory(folder("work"));
        process.setProcessChannelMode(QProcess::MergedChannels);
        process.start(testing::besideProgram(NIMBRAL_PLAYER_EXECUTABLE), arguments);
        // The exit code stays -1 when the player cannot start, hangs or crashes, so it can match
        // neither of the codes the cases expect, 0 and 1.
        ProcessRun result;
        // A hang guard only: the run normally ends in a few seconds.
        if (!process.waitForFinished(180000)) {
            // The second wait lets the killed child end before its output is read and the QProcess
            // is destroyed.
            process.kill();
            process.waitForFinished();
        } else if (process.exitStatus() == QProcess::NormalExit) {
            result.exitCode = process.exitCode();
        }
        result.output = QString::fromLocal8Bit(process.readAll());
        return result;
    }

    QStringList logLines() const {
        // A log that cannot be opened gives an empty list, so callers assert that there are lines
        // before they take the first or the last.
        QFile log(QDir(folder("work")).filePath(QStringLiteral("nimbral_runtime.log")));
        if (!log.open(QIODevice::ReadOnly)) return {};
        return QString::fromUtf8(log.readAll()).split(u'\n', Qt::SkipEmptyParts);
    }

    QStringList verifyFolders() const {
        return QDir(folder("tmp")).entryList({QStringLiteral("nimbral_verify_*")}, QDir::Dirs | QDir::NoDotAndDotDot);
    }

private:
    QTemporaryDir m_scratch;
};

// A run that needs nothing beyond loopback: it signs in to its own mock provider in a temporary vault.
TEST_F(StartupProcessTest, AVerificationFlagLogsTheStartLineFirstRunsItsEntryAndEnds) {
    const QString flag = QStringLiteral("--verify-home-screen");
    const ProcessRun result = run({flag});
    EXPECT_EQ(result.exitCode, 0) << result.output.toStdString();

    const QStringList lines = logLines();
    ASSERT_FALSE(lines.isEmpty()) << result.output.toStdString();
    EXPECT_TRUE(lines.first().endsWith(QString::fromUtf8("[INFO] [AppLifecycle] Starting DarezaZuruvo "
                                                         "v0.6.0-preview \xE2\x80\xA2 Build 20261028.8 "
                                                         "(Windows x64) with args: ") +
                                       flag))
        << lines.first().toStdString();
    // filter() keeps the lines that contain the text, so this asks for exactly two screenshot
    // lines.
    EXPECT_EQ(lines.filter(QStringLiteral("Captured runtime screenshot: ")).size(), 2)
        << lines.join(u'\n').toStdString();
    // The run's temporary vault is gone with it.
    EXPECT_TRUE(verifyFolders().isEmpty()) << verifyFolders().join(u' ').toStdString();
}

TEST_F(StartupProcessTest, AVerificationRunThatCannotHaveItsTemporaryVaultEndsBeforeTouchingTheUsersVault) {
    // SetUp creates tmp but not tmp/missing, so the child's TMPDIR names a folder that does not
    // exist.
    const ProcessRun result = run({QStringLiteral("--verify-epg")}, folder("tmp") + QStringLiteral("/missing"));
    EXPECT_EQ(result.exitCode, 1) << result.output.toStdString();
    const QStringList lines = logLines();
    ASSERT_FALSE(lines.isEmpty()) << result.output.toStdString();
    EXPECT_TRUE(
        lines.last().contains(QStringLiteral("[ERROR] [AppLifecycle] The temporary vault could not be created")))
        << lines.join(u'\n').toStdString();
    // Hidden entries count as well, so even a dot file left in the data folder fails the case.
    EXPECT_TRUE(QDir(folder("data")).isEmpty(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden));
}

} // namespace
} // namespace nimbral
