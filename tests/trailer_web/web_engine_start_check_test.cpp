/*
 * Runs webEngineStartRefusal() over a table of start conditions and checks both its verdict and
 * how often it asks whether a user namespace can be created. Each row is copied into a
 * WebEngineStartConditions, with a counting callback in place of the real probe, so no row depends
 * on the user or kernel the test runs under. kindOf() turns the optional answer into a plain enum
 * in which being allowed to start is a value like the others.
 */
#include "presentation/dialogs/trailer/web_engine_start_check.h"

#include "support/qstring_print.h"

#include <gtest/gtest.h>

namespace nimbral {
namespace {

enum class Refusal { none, root, setUserId, userNamespaces };

Refusal kindOf(const std::optional<WebViewStartRefusal> &refusal) {
    if (!refusal) return Refusal::none;
    switch (*refusal) {
    case WebViewStartRefusal::runsAsRoot: return Refusal::root;
    case WebViewStartRefusal::runsSetUserId: return Refusal::setUserId;
    case WebViewStartRefusal::noUserNamespaces: return Refusal::userNamespaces;
    }
    // Reached only by a value outside the enumerators handled above, which would then read as no
    // refusal.
    return Refusal::none;
}

// Mirrors how Qt WebEngine 6.4 builds Chromium's switches and when Chromium then ends the process.
TEST(WebEngineStartCheckTest, TheEngineIsRefusedExactlyWhereItWouldEndTheProcess) {
    struct Case {
        const char *name;
        bool sandboxOffByEnvironment;
        // No value means the flags variable is not set, and only then do the program's arguments
        // count: the same --webEngineArgs --no-sandbox lets root start without flags, but not with
        // --disable-gpu in them.
        std::optional<QString> flags;
        // The first entry is the program's name. A switch counts for the engine only after
        // --webEngineArgs; a bare --no-sandbox leaves root refused.
        QStringList arguments;
        // A real ID that differs from the effective one marks a set-user-ID start: 1000, 0, 0
        // expects setUserId rather than root, and 1000, 1001, 1001 shows that root need not be
        // involved.
        uid_t realUser, effectiveUser, savedUser;
        // What the probe answers. It has no effect in rows that expect no probe: with
        // --disable-namespace-sandbox it is true, yet the start is refused from the flag alone.
        bool userNamespaces;
        Refusal expected;
        // The probe forks a child: only a regular user with the sandbox on needs it.
        int probes;
    };
    const QString program = QStringLiteral("darezazuruvo");
    const Case cases[] = {
        {"root", false, std::nullopt, {program}, 0, 0, 0, true, Refusal::root, 0},
        {"root, sandbox off by the engine's variable", true, std::nullopt, {program}, 0, 0, 0, true, Refusal::none, 0},
        {"root, --no-sandbox in the flags variable",
         false,
         QStringLiteral("--disable-gpu --no-sandbox"),
         {program},
         0,
         0,
         0,
         true,
         Refusal::none,
         0},
        {"root, quoted flags",
         false,
         QStringLiteral("--lang=\"en US\" \"--no-sandbox\""),
         {program},
         0,
         0,
         0,
         true,
         Refusal::none,
         0},
        {"root, a switch after a lone --",
         false,
         QStringLiteral("-- --no-sandbox"),
         {program},
         0,
         0,
         0,
         true,
         Refusal::root,
         0},
        {"root, -no-sandbox=1", false, QStringLiteral("-no-sandbox=1"), {program}, 0, 0, 0, true, Refusal::none, 0},
        {"root, a longer switch", false, QStringLiteral("--no-sandboxes"), {program}, 0, 0, 0, true, Refusal::root, 0},
        {"root, the engine's arguments",
         false,
         std::nullopt,
         {program, QStringLiteral("--webEngineArgs"), QStringLiteral("--no-sandbox")},
         0,
         0,
         0,
         true,
         Refusal::none,
         0},
        {"root, the program's own arguments",
         false,
         std::nullopt,
         {program, QStringLiteral("--no-sandbox")},
         0,
         0,
         0,
         true,
         Refusal::root,
         0},
        {"root, the flags variable replaces the arguments",
         false,
         QStringLiteral("--disable-gpu"),
         {program, QStringLiteral("--webEngineArgs"), QStringLiteral("--no-sandbox")},
         0,
         0,
         0,
         true,
         Refusal::root,
         0},
        {"set-user-ID to root", false, std::nullopt, {program}, 1000, 0, 0, true, Refusal::setUserId, 0},
        {"set-user-ID to a user", false, std::nullopt, {program}, 1000, 1001, 1001, true, Refusal::setUserId, 0},
        {"a regular user", false, std::nullopt, {program}, 1000, 1000, 1000, true, Refusal::none, 1},
        {"a regular user without user namespaces",
         false,
         std::nullopt,
         {program},
         1000,
         1000,
         1000,
         false,
         Refusal::userNamespaces,
         1},
        {"a regular user turning the namespace sandbox off",
         false,
         QStringLiteral("--disable-namespace-sandbox"),
         {program},
         1000,
         1000,
         1000,
         true,
         Refusal::userNamespaces,
         0},
        {"a regular user without user namespaces, sandbox off",
         true,
         std::nullopt,
         {program},
         1000,
         1000,
         1000,
         false,
         Refusal::none,
         0},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        int probes = 0;
        WebEngineStartConditions conditions;
        conditions.sandboxTurnedOffByEnvironment = c.sandboxOffByEnvironment;
        conditions.chromiumFlags = c.flags;
        conditions.applicationArguments = c.arguments;
        conditions.realUserId = c.realUser;
        conditions.effectiveUserId = c.effectiveUser;
        conditions.savedUserId = c.savedUser;
        // Captures the counter and the row by reference, which holds because the conditions live
        // no longer than this pass of the loop.
        conditions.canCreateUserNamespace = [&] {
            ++probes;
            return c.userNamespaces;
        };
        EXPECT_EQ(kindOf(webEngineStartRefusal(conditions)), c.expected);
        // Compared after the call, so a probe made needlessly fails the row even when the verdict
        // is right. EXPECT rather than ASSERT lets the remaining rows run.
        EXPECT_EQ(probes, c.probes);
    }
}

} // namespace
} // namespace nimbral
