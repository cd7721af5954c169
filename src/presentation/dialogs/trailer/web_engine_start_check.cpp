/*
 * Predicts whether the web engine's sandbox would refuse to start, and why.
 * currentWebEngineStartConditions() gathers the environment, the arguments and the user IDs, and
 * webEngineStartRefusal() judges them. The namespace probe is passed along as a function and
 * called last, because it forks a process and is needed only when no earlier rule has decided. An
 * empty result means that no ground for refusal was found.
 */
#include "presentation/dialogs/trailer/web_engine_start_check.h"

#include <QCoreApplication>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sched.h>
#include <sys/wait.h>
#include <unistd.h>

namespace nimbral {

namespace {

// The engine's own splitting of QTWEBENGINE_CHROMIUM_FLAGS: blanks separate, double quotes group.
QStringList splitFlags(const QString &flags) {
    QStringList words;
    QString word;
    bool quoted = false;
    bool inWord = false;
    for (const QChar c : flags) {
        if (c == QLatin1Char('"')) {
            quoted = !quoted;
            // A quote alone begins a word, so "" yields an empty one, and --a="x y" b yields --a=x
            // y and b.
            inWord = true;
        } else if (c.isSpace() && !quoted) {
            if (inWord) words << word;
            word.clear();
            inWord = false;
        } else {
            word += c;
            inWord = true;
        }
    }
    if (inWord) words << word;
    return words;
}

// The switches Chromium is started with, as the engine builds its command line.
QStringList chromiumSwitches(const WebEngineStartConditions &conditions) {
    // Flags from the environment replace those on the command line; the two are not merged.
    if (conditions.chromiumFlags) return splitFlags(*conditions.chromiumFlags);
    const qsizetype marker = conditions.applicationArguments.indexOf(QStringLiteral("--webEngineArgs"));
    if (marker < 0) return {};
    return conditions.applicationArguments.mid(marker + 1);
}

// Chromium reads "--name", "-name" and either with "=value"; a lone "--" ends the switches.
bool hasSwitch(const QStringList &switches, QLatin1String name) {
    for (const QString &word : switches) {
        if (word == QLatin1String("--")) return false;
        QStringView key(word);
        if (key.startsWith(QLatin1String("--")))
            key = key.mid(2);
        else if (key.startsWith(QLatin1Char('-')))
            key = key.mid(1);
        else
            continue;
        const qsizetype equals = key.indexOf(QLatin1Char('='));
        // The whole name must match: --no-sandbox=1 counts as no-sandbox, --no-sandbox-x does not.
        if ((equals < 0 ? key : key.left(equals)) == name) return true;
    }
    return false;
}

bool writeWhole(const char *path, const char *text) {
    const int file = open(path, O_WRONLY | O_CLOEXEC);
    if (file < 0) return false;
    const size_t length = std::strlen(text);
    // Linux takes an ID map in a single write, so a short write is a failure and is not continued.
    const bool written = write(file, text, length) == static_cast<ssize_t>(length);
    close(file);
    return written;
}

} // namespace

WebEngineStartConditions currentWebEngineStartConditions() {
    WebEngineStartConditions conditions;
    conditions.sandboxTurnedOffByEnvironment = qEnvironmentVariableIsSet("QTWEBENGINE_DISABLE_SANDBOX");
    // A variable set to an empty text still counts as set, and then hides the arguments.
    if (qEnvironmentVariableIsSet("QTWEBENGINE_CHROMIUM_FLAGS"))
        conditions.chromiumFlags = qEnvironmentVariable("QTWEBENGINE_CHROMIUM_FLAGS");
    conditions.applicationArguments = QCoreApplication::arguments();
    getresuid(&conditions.realUserId, &conditions.effectiveUserId, &conditions.savedUserId);
    conditions.canCreateUserNamespace = canCreateNestedUserNamespace;
    return conditions;
}

std::optional<WebViewStartRefusal> webEngineStartRefusal(const WebEngineStartConditions &conditions) {
    const QStringList switches = chromiumSwitches(conditions);
    // With the sandbox off, none of the rules below apply.
    if (conditions.sandboxTurnedOffByEnvironment || hasSwitch(switches, QLatin1String("no-sandbox")))
        return std::nullopt;
    const bool oneUser =
        conditions.realUserId == conditions.effectiveUserId && conditions.effectiveUserId == conditions.savedUserId;
    // Tested before root: real ID 1000 with effective ID 0 is reported as set-user-ID, not as
    // root.
    if (!oneUser) return WebViewStartRefusal::runsSetUserId;
    if (conditions.realUserId == 0) return WebViewStartRefusal::runsAsRoot;
    // The switch is checked before the costly probe, and a missing probe function counts as no
    // namespaces.
    if (hasSwitch(switches, QLatin1String("disable-namespace-sandbox")) || !conditions.canCreateUserNamespace ||
        !conditions.canCreateUserNamespace())
        return WebViewStartRefusal::noUserNamespaces;
    return std::nullopt;
}

QString webEngineStartRefusalReason(WebViewStartRefusal refusal) {
    switch (refusal) {
    case WebViewStartRefusal::runsAsRoot: return QStringLiteral("the web engine's sandbox refuses to run as root");
    case WebViewStartRefusal::runsSetUserId:
        return QStringLiteral("the web engine's sandbox refuses to run with another user's rights (set-user-ID)");
    case WebViewStartRefusal::noUserNamespaces:
        return QStringLiteral("the web engine's sandbox needs user namespaces, which regular users may not create "
                              "here");
    }
    return QString();
}

// The child's steps stop at the first failure and their order matters: Linux lets an unprivileged
// process write its group map only after setgroups has been denied.
bool canCreateNestedUserNamespace() {
    // Everything the child needs is made before it exists: after fork() in a process with threads it may only
    // make system calls.
    const QByteArray userMap = QByteArray::number(geteuid()) + ' ' + QByteArray::number(geteuid()) + " 1";
    // A map line holds the inside ID, the outside ID and a count: "1000 1000 1" maps the one ID
    // 1000 to itself.
    const QByteArray groupMap = QByteArray::number(getegid()) + ' ' + QByteArray::number(getegid()) + " 1";
    // unshare() changes the process that calls it, so a child does it and this process keeps its
    // own namespace.
    const pid_t child = fork();
    if (child < 0) return false;
    if (child == 0) {
        // As the engine's own check: a user namespace with the caller mapped into it, and one inside that.
        const bool created = unshare(CLONE_NEWUSER) == 0 && writeWhole("/proc/self/setgroups", "deny") &&
                             writeWhole("/proc/self/uid_map", userMap.constData()) &&
                             writeWhole("/proc/self/gid_map", groupMap.constData()) && unshare(CLONE_NEWUSER) == 0;
        // Unlike exit(), _exit() runs no exit handlers and flushes no buffers copied from the
        // parent.
        _exit(created ? 0 : 1);
    }
    int status = 0;
    // A signal can interrupt the wait, which is then repeated so the child is still collected.
    while (waitpid(child, &status, 0) < 0)
        if (errno != EINTR) return false;
    // A child killed by a signal counts as a no.
    return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

} // namespace nimbral
