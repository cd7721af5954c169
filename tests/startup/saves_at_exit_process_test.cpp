// The end of the player's process, on the built player itself, through real keys, a real close and real signals:
// a change made just before the end is there at the next start whatever holds the shared workers; the window goes
// and the stream stops at once; the end keeps its bound on a disk that hangs; a second signal ends a player whose UI
// thread is held; what cut saves left is removed at the next start.
#include "support/beside_program.h"
#include "support/qstring_print.h"
#include "support/run_task.h"
#include "support/test_files.h"
#include "support/throttled_media_server.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <algorithm>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <optional>
#include <poll.h>
#include <string>
#include <sys/ptrace.h>
#include <sys/stat.h>
#include <unistd.h>
#include <xcb/xcb.h>

namespace nimbral {
namespace {

using namespace std::chrono_literals;

constexpr int kHangGuardMs = 180000;
// As the player sets them: how long its end waits for the saves, and then for tearing down.
constexpr std::chrono::milliseconds kSavesAtExitLimit = 5s;
#if defined(__SANITIZE_ADDRESS__)
constexpr std::chrono::milliseconds kTeardownLimit = 15s;
#else
constexpr std::chrono::milliseconds kTeardownLimit = 1s;
#endif
// What a loaded machine adds to the player's own bound: the scheduling of its last steps and of this test's. The
// sanitizers make those steps several times slower (25.2 s seen against 24 s at a load of 15 on eight cores).
#if defined(__SANITIZE_ADDRESS__)
constexpr std::chrono::milliseconds kBusyMachineSlack = 10s;
#else
constexpr std::chrono::milliseconds kBusyMachineSlack = 4s;
#endif

// The test's own connection to the display the player shows its window on.
class Display {
public:
    Display() = default;
    ~Display() {
        if (m_connection) xcb_disconnect(m_connection);
    }
    Display(const Display &) = delete;
    Display &operator=(const Display &) = delete;

    // Connects at the first call. A connection that fails is made again until the guard: the virtual display turns
    // one down now and then, right after a client of it was killed.
    bool connect() {
        return testing::spinUntil([&] {
            if (m_connection && xcb_connection_has_error(m_connection) == 0) return true;
            if (m_connection) xcb_disconnect(m_connection);
            m_connection = xcb_connect(nullptr, nullptr);
            return xcb_connection_has_error(m_connection) == 0;
        });
    }

    // The shown top-level window of the process, as the server holds it.
    std::optional<xcb_window_t> shownWindowOf(qint64 pid) {
        const xcb_window_t root = xcb_setup_roots_iterator(xcb_get_setup(m_connection)).data->root;
        xcb_query_tree_reply_t *tree = xcb_query_tree_reply(m_connection, xcb_query_tree(m_connection, root), nullptr);
        if (!tree) return std::nullopt;
        std::optional<xcb_window_t> found;
        const xcb_window_t *children = xcb_query_tree_children(tree);
        for (int i = 0; i < xcb_query_tree_children_length(tree) && !found; ++i) {
            if (isShown(children[i]) && pidOf(children[i]) == pid) found = children[i];
        }
        std::free(tree);
        return found;
    }

    bool isShown(xcb_window_t window) {
        xcb_get_window_attributes_reply_t *attributes =
            xcb_get_window_attributes_reply(m_connection, xcb_get_window_attributes(m_connection, window), nullptr);
        const bool shown = attributes && attributes->map_state == XCB_MAP_STATE_VIEWABLE;
        std::free(attributes);
        return shown;
    }

    // What a window manager sends when the user closes a window.
    void askToClose(xcb_window_t window) {
        xcb_client_message_event_t event{};
        event.response_type = XCB_CLIENT_MESSAGE;
        event.format = 32;
        event.window = window;
        event.type = atom("WM_PROTOCOLS");
        event.data.data32[0] = atom("WM_DELETE_WINDOW");
        event.data.data32[1] = XCB_CURRENT_TIME;
        xcb_send_event(m_connection, 0, window, XCB_EVENT_MASK_NO_EVENT, reinterpret_cast<const char *>(&event));
        xcb_flush(m_connection);
    }

private:
    xcb_atom_t atom(const char *name) {
        xcb_intern_atom_reply_t *reply = xcb_intern_atom_reply(
            m_connection, xcb_intern_atom(m_connection, 0, static_cast<uint16_t>(std::strlen(name)), name), nullptr);
        const xcb_atom_t found = reply ? reply->atom : xcb_atom_t(XCB_ATOM_NONE);
        std::free(reply);
        return found;
    }

    std::optional<qint64> pidOf(xcb_window_t window) {
        xcb_get_property_reply_t *reply = xcb_get_property_reply(
            m_connection, xcb_get_property(m_connection, 0, window, atom("_NET_WM_PID"), XCB_ATOM_CARDINAL, 0, 1),
            nullptr);
        std::optional<qint64> pid;
        if (reply && reply->format == 32 && xcb_get_property_value_length(reply) == 4)
            pid = *static_cast<const uint32_t *>(xcb_get_property_value(reply));
        std::free(reply);
        return pid;
    }

    xcb_connection_t *m_connection = nullptr;
};

// One xdotool command, run to its end: real key presses through the X server's test extension.
bool xdotool(const QStringList &arguments) {
    QProcess process;
    process.start(QStringLiteral("xdotool"), arguments);
    return process.waitForFinished(30000) && process.exitStatus() == QProcess::NormalExit && process.exitCode() == 0;
}

// Whether the process still runs: not gone, and not a zombie whose end the test has yet to collect.
bool stillRuns(qint64 pid) {
    QFile stat(QStringLiteral("/proc/%1/stat").arg(pid));
    if (!stat.open(QIODevice::ReadOnly)) return false;
    const QByteArray line = stat.readAll();
    const qsizetype afterName = line.lastIndexOf(')');
    return afterName >= 0 && line.size() > afterName + 2 && line[afterName + 2] != 'Z';
}

// How an ended process ended, for a failure message: its exit code, or the signal that ended it.
std::string howItEnded(const QProcess &process) {
    if (process.exitStatus() == QProcess::NormalExit) return "exit code " + std::to_string(process.exitCode());
    return "signal " + std::to_string(process.exitCode()) + " (" + ::strsignal(process.exitCode()) + ")";
}

// Stops one thread of a child, the others running on, as a debugger stops it: the thread stays stopped until it
// or its process ends. False when the system forbids it (a container without the right).
bool holdThread(pid_t thread) {
    if (::ptrace(PTRACE_SEIZE, thread, nullptr, nullptr) != 0) return false;
    if (::ptrace(PTRACE_INTERRUPT, thread, nullptr, nullptr) != 0) return false;
    return testing::spinUntil([thread] {
        QFile stat(QStringLiteral("/proc/%1/task/%1/stat").arg(thread));
        if (!stat.open(QIODevice::ReadOnly)) return false;
        const QByteArray line = stat.readAll();
        const qsizetype afterName = line.lastIndexOf(')');
        return afterName >= 0 && line.size() > afterName + 2 && line[afterName + 2] == 't';
    });
}

// Whether a signal sent to the whole process waits for a thread to take it.
bool signalPending(pid_t pid, int signalNumber) {
    QFile status(QStringLiteral("/proc/%1/status").arg(pid));
    if (!status.open(QIODevice::ReadOnly)) return false;
    for (const QByteArray &line : status.readAll().split('\n')) {
        if (line.startsWith("ShdPnd:"))
            return (line.mid(7).trimmed().toULongLong(nullptr, 16) >> (signalNumber - 1)) & 1U;
    }
    return false;
}

// A named pipe where the player writes a file: its open waits for a reader, which this test is, or never comes.
void makePipe(const QString &path) {
    ASSERT_TRUE(QDir().mkpath(QFileInfo(path).absolutePath()));
    ASSERT_EQ(::mkfifo(QFile::encodeName(path).constData(), 0600), 0) << std::strerror(errno);
}

// Reads one whole write from the pipe: what a writer put there between its open and its close. None when no writer
// came and went within the guard.
std::optional<QByteArray> readOneWrite(const QString &path) {
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) return std::nullopt;
    QByteArray bytes;
    bool closed = false;
    QElapsedTimer guard;
    guard.start();
    // Before any writer has come, the pipe reads as neither readable nor hung up.
    while (guard.elapsed() < kHangGuardMs) {
        pollfd watched{fd, POLLIN, 0};
        if (::poll(&watched, 1, 1000) <= 0) continue;
        char buffer[4096];
        const ssize_t got = ::read(fd, buffer, sizeof buffer);
        if (got > 0) {
            bytes.append(buffer, got);
        } else if (got == 0) { // the writer has closed its end
            closed = true;
            break;
        } else if (errno != EAGAIN && errno != EINTR) {
            break;
        }
    }
    ::close(fd);
    if (!closed) return std::nullopt;
    return bytes;
}

class SavesAtExitProcessTest : public ::testing::Test {
protected:
    void SetUp() override {
        if (qEnvironmentVariableIsEmpty("DISPLAY")) GTEST_SKIP() << "needs a display: run under xvfb-run";
        ASSERT_TRUE(m_scratch.isValid());
        for (const char *folder : {"data", "work", "tmp"})
            ASSERT_TRUE(QDir(m_scratch.path()).mkdir(QString::fromLatin1(folder)));
        m_media.emplace(clipBytes(), clipBytes().size() / 4);
    }

    static QByteArray clipBytes() {
        static const QByteArray clip =
            testing::readFileBytes(testing::besideProgram(NIMBRAL_TEST_MEDIA_DIR) + "/bars_h264_aac.ts");
        return clip;
    }

    QString folder(const char *name) const { return m_scratch.filePath(QString::fromLatin1(name)); }
    QString appFolder() const { return folder("data") + QStringLiteral("/ZozozavEROD"); }
    QString activityFile(const QString &sourceId) const {
        return appFolder() + QStringLiteral("/vault/activity/") + sourceId + QStringLiteral(".dpapi");
    }

    void start(QProcess &process, const QString &program, const QStringList &arguments, bool holdSharedWorkers) {
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QStringLiteral("LOCALAPPDATA"), folder("data"));
        environment.insert(QStringLiteral("TMPDIR"), folder("tmp"));
        environment.insert(QStringLiteral("NIMBRAL_UI_TEST_RUNNER"), QStringLiteral("1"));
        if (holdSharedWorkers) environment.insert(QStringLiteral("NIMBRAL_TEST_HOLD_SHARED_WORKERS"), "1");
        process.setProcessEnvironment(environment);
        process.setWorkingDirectory(folder("work"));
        process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        process.start(program, arguments);
        ASSERT_TRUE(process.waitForStarted(kHangGuardMs));
    }

    // Reads lines of the process's output until one equals `line`; false when it ends or the guard passes first.
    static bool waitForLine(QProcess &process, const QString &line) {
        QStringList seen;
        for (;;) {
            while (process.canReadLine()) {
                seen.append(QString::fromUtf8(process.readLine()).trimmed());
                if (seen.last() == line) return true;
            }
            if (process.state() == QProcess::NotRunning || !process.waitForReadyRead(kHangGuardMs)) {
                ADD_FAILURE() << "no \"" << line.toStdString() << "\" in: " << seen.join(u'\n').toStdString();
                return false;
            }
        }
    }

    // A process that outlives the guard is killed and waited for, so its end reads as the failure it is.
    static void endOrKill(QProcess &process, int guardMs = kHangGuardMs) {
        if (process.waitForFinished(guardMs)) return;
        ADD_FAILURE() << "still running after " << guardMs << " ms";
        process.kill();
        process.waitForFinished();
    }

    // The probe's output lines, once it has ended normally.
    QStringList runProbe(const QStringList &arguments) {
        QProcess process;
        start(process, testing::besideProgram(NIMBRAL_VAULT_PROBE), arguments, false);
        endOrKill(process);
        QStringList lines;
        for (const QByteArray &line : process.readAllStandardOutput().split('\n'))
            if (!line.isEmpty()) lines.append(QString::fromUtf8(line));
        EXPECT_EQ(process.exitCode(), 0) << lines.join(u'\n').toStdString();
        return lines;
    }

    struct Prepared {
        QString sourceId;
        QStringList channelIds;
    };
    // A fresh data folder holding one remembered playlist of two channels on this test's media server.
    Prepared prepare() {
        EXPECT_TRUE(QDir(folder("data")).removeRecursively() && QDir().mkpath(folder("data")));
        const QString playlist = folder("work") + QStringLiteral("/two.m3u");
        testing::writeFileBytes(playlist, "#EXTM3U\n#EXTINF:-1 tvg-id=\"one\",One\n" +
                                              m_media->url(QStringLiteral("/one.ts")).toUtf8() +
                                              "\n#EXTINF:-1 tvg-id=\"two\",Two\n" +
                                              m_media->url(QStringLiteral("/two.ts")).toUtf8() + "\n");
        const QStringList lines = runProbe({QStringLiteral("prepare"), playlist});
        Prepared prepared;
        for (const QString &line : lines) {
            if (line.startsWith(u"source: ")) prepared.sourceId = line.mid(8);
            if (line.startsWith(u"channels: ")) prepared.channelIds = line.mid(10).split(u',');
        }
        EXPECT_FALSE(prepared.sourceId.isEmpty()) << lines.join(u'\n').toStdString();
        EXPECT_EQ(prepared.channelIds.size(), 2) << lines.join(u'\n').toStdString();
        return prepared;
    }

    // Starts the player on the prepared data with the shared workers held (all of them once its end begins), and
    // gives its window the keyboard.
    std::optional<xcb_window_t> startHeldPlayer(QProcess &player) {
        start(player, testing::besideProgram(NIMBRAL_PLAYER_EXECUTABLE), {}, true);
        if (!waitForLine(player, QStringLiteral("shared workers held")) || !m_display.connect()) return std::nullopt;
        std::optional<xcb_window_t> window;
        EXPECT_TRUE(
            testing::spinUntil([&] { return (window = m_display.shownWindowOf(player.processId())).has_value(); }));
        if (!window) return std::nullopt;
        EXPECT_TRUE(xdotool({QStringLiteral("windowfocus"), QStringLiteral("--sync"), QString::number(*window)}));
        return window;
    }

    // The time from the end's start to the process's end, once it has ended.
    static std::chrono::milliseconds timeToEnd(QProcess &process, const QElapsedTimer &since) {
        endOrKill(process);
        return std::chrono::milliseconds(since.elapsed());
    }

    QTemporaryDir m_scratch;
    Display m_display;
    std::optional<testing::ThrottledMediaServer> m_media;
};

// The shared workers are held, as picture decodes or imports that never end would hold them. The keys ask for a
// louder volume and the next channel, which records it among the recent ones. The test reads that save where it
// goes, from a pipe in the file's place: so it knows the save ran, and the save fails (a pipe cannot be flushed),
// as on a disk full for a moment. With the disk back, the end makes it again, and waits for the volume's.
TEST_F(SavesAtExitProcessTest, AChangeMadeJustBeforeTheEndIsThereAtTheNextStartWhateverHoldsTheSharedWorkers) {
    struct Case {
        const char *name;
        std::optional<int> signalNumber; // none: the window is closed
    };
    for (const Case &c : {Case{"the window closed", std::nullopt}, Case{"SIGTERM, as at a logout", SIGTERM}}) {
        SCOPED_TRACE(c.name);
        const Prepared prepared = prepare();
        ASSERT_EQ(prepared.channelIds.size(), 2);
        QProcess player;
        const std::optional<xcb_window_t> window = startHeldPlayer(player);
        ASSERT_TRUE(window);
        // Once start-up has removed what cut saves left.
        const QString pipe = activityFile(prepared.sourceId) + QStringLiteral(".tmp");
        makePipe(pipe);
        ASSERT_TRUE(xdotool({QStringLiteral("key"), QStringLiteral("Up"), QStringLiteral("Next")}));
        ASSERT_TRUE(readOneWrite(pipe)) << "the recent channel's save never reached the disk";
        ASSERT_TRUE(QFile::remove(pipe));

        QElapsedTimer ending;
        ending.start();
        if (c.signalNumber)
            ::kill(static_cast<pid_t>(player.processId()), *c.signalNumber);
        else
            m_display.askToClose(*window);
        EXPECT_LE(timeToEnd(player, ending), kSavesAtExitLimit + kTeardownLimit + kBusyMachineSlack);
        EXPECT_EQ(player.exitStatus(), QProcess::NormalExit) << howItEnded(player);
        EXPECT_EQ(player.exitCode(), 0);

        const QString first = prepared.channelIds.front();
        EXPECT_EQ(runProbe({QStringLiteral("report")}),
                  QStringList({"restored recent: " + first, "file recent: " + first,
                               "file favourites: ", "file resume points: "}));
        const QByteArray preferences = testing::readFileBytes(appFolder() + "/key_value_preferences.json");
        EXPECT_TRUE(preferences.contains(R"("nimbral.volume":90.0)")) << preferences.toStdString();
    }
}

// The recent channel's save goes to a disk that never answers (a pipe nobody reads), with the shared workers held.
// The window goes and the stream stops as soon as the signal comes, long before the end gives up on the save.
TEST_F(SavesAtExitProcessTest, ASignalTakesTheWindowAndStreamAtOnceAndTheEndKeepsItsBoundOnADiskThatHangs) {
    const Prepared prepared = prepare();
    ASSERT_FALSE(prepared.sourceId.isEmpty());
    QProcess player;
    const std::optional<xcb_window_t> window = startHeldPlayer(player);
    ASSERT_TRUE(window);
    const QString pipe = activityFile(prepared.sourceId) + QStringLiteral(".tmp");
    makePipe(pipe);
    ASSERT_TRUE(xdotool({QStringLiteral("key"), QStringLiteral("Next")}));
    // The stream opens after the save has been asked for.
    ASSERT_TRUE(testing::spinUntil([&] { return m_media->openConnections() == 1; }));

    const auto pid = player.processId();
    QElapsedTimer ending;
    ending.start();
    ::kill(static_cast<pid_t>(pid), SIGINT);
    // Before the end gives up on the save, which it does only once its limit has passed.
    ASSERT_TRUE(testing::spinUntil([&] { return !m_display.isShown(*window) || !stillRuns(pid); }));
    EXPECT_LT(std::chrono::milliseconds(ending.elapsed()), kSavesAtExitLimit) << "the window stayed";
    ASSERT_TRUE(testing::spinUntil([&] { return m_media->openConnections() == 0 || !stillRuns(pid); }));
    EXPECT_LT(std::chrono::milliseconds(ending.elapsed()), kSavesAtExitLimit) << "the stream played on";

    EXPECT_LE(timeToEnd(player, ending), kSavesAtExitLimit + kTeardownLimit + kBusyMachineSlack);
    EXPECT_EQ(player.exitStatus(), QProcess::NormalExit) << howItEnded(player);
    EXPECT_TRUE(QFile::remove(pipe));
}

// The player's UI thread alone is stopped, as a debugger stops it; its other threads run on. The first signal is
// never read; the second one still ends the player, at once, by the signal's own default action.
TEST_F(SavesAtExitProcessTest, ASecondSignalEndsAPlayerWhoseUiThreadIsHeld) {
    for (const int second : {SIGINT, SIGTERM}) {
        SCOPED_TRACE(second == SIGINT ? "SIGINT then SIGINT" : "SIGINT then SIGTERM");
        QProcess player;
        start(player, testing::besideProgram(NIMBRAL_PLAYER_EXECUTABLE), {}, false);
        ASSERT_TRUE(m_display.connect());
        // Shown once start-up has made the signals the player's own.
        ASSERT_TRUE(testing::spinUntil([&] { return m_display.shownWindowOf(player.processId()).has_value(); }));
        const auto pid = static_cast<pid_t>(player.processId());
        if (!holdThread(pid)) {
            const int cause = errno;
            player.kill();
            player.waitForFinished();
            GTEST_SKIP() << "this system lets no process stop another's thread: " << std::strerror(cause);
        }

        QElapsedTimer ending;
        ending.start();
        ::kill(pid, SIGINT);
        // Taken by one of the threads that run: a second SIGINT sent before would merge with it.
        ASSERT_TRUE(testing::spinUntil([pid] { return !signalPending(pid, SIGINT); }));
        ::kill(pid, second);
        endOrKill(player, int(std::chrono::milliseconds(kHangGuardMs / 6).count()));
        EXPECT_LE(std::chrono::milliseconds(ending.elapsed()), kBusyMachineSlack);
        EXPECT_EQ(player.exitStatus(), QProcess::CrashExit) << howItEnded(player);
        // By whichever of the two its handler met second: taken is not yet handled, and two threads may run theirs
        // at once.
        EXPECT_TRUE(player.exitCode() == SIGINT || player.exitCode() == second) << player.exitCode();
    }
}

// What cut saves left is removed at start (the vault's own siblings only), and a signal ends the player the way
// closing its window does.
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
        start(player, testing::besideProgram(NIMBRAL_PLAYER_EXECUTABLE), {}, false);
        ASSERT_TRUE(testing::spinUntil(
            [&] {
                return std::none_of(leftovers.begin(), leftovers.end(),
                                    [](const QString &f) { return QFile::exists(f); });
            },
            std::chrono::milliseconds(kHangGuardMs)));
        EXPECT_TRUE(QFile::exists(foreign));
        ::kill(static_cast<pid_t>(player.processId()), signalNumber);
        endOrKill(player);
        EXPECT_EQ(player.exitStatus(), QProcess::NormalExit) << howItEnded(player);
        EXPECT_EQ(player.exitCode(), 0);
    }
}

} // namespace
} // namespace nimbral
