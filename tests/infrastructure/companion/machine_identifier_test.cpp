/*
 * Checks how a machine identifier is chosen from an ordered list of candidate files, and what
 * stands in for it when none of them is usable. The table test writes real files into a temporary
 * directory and passes their paths to the reader; the second test covers the text built from host
 * and user name. Both depend on environment variables, which belong to the whole process, so
 * scoped guards set them before the reader runs and put them back afterwards.
 */
#include "infrastructure/companion/machine_identifier.h"

#include "scoped_environment_variable.h"
#include "support/qstring_print.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QSysInfo>
#include <QTemporaryDir>

namespace nimbral {
namespace {

using testing::ScopedEnvironmentVariable;

TEST(MachineIdentifierTest, UsesTheFirstValidIdFileElseTheFallback) {
    QTemporaryDir root;
    ASSERT_TRUE(root.isValid());
    // Built from the real host name, so the expectation holds on whatever machine runs the test.
    // "Tester" has to match the USERNAME value set below.
    const QString fallback =
        MachineIdentifier::fallbackIdentifier(QSysInfo::machineHostName(), std::optional<QString>(u"Tester"_qs));
    const QString valid = QStringLiteral("0123456789abcdef0123456789abcdef");
    // Valid content is exactly 32 hexadecimal digits once outer blanks are trimmed, and the result
    // is lower case.
    struct Case {
        const char *name;
        std::optional<QByteArray> first; // none: the file is missing
        std::optional<QByteArray> second;
        QString expected;
    };
    const Case cases[] = {
        {"upper case with newline", "0123456789ABCDEF0123456789ABCDEF\n", std::nullopt, valid},
        {"surrounding blanks", "  0123456789abcdef0123456789abcdef \t\n", std::nullopt, valid},
        {"31 characters", "0123456789abcdef0123456789abcde\n", std::nullopt, fallback},
        {"33 characters", "0123456789abcdef0123456789abcdef0", std::nullopt, fallback},
        {"not hexadecimal", "0123456789abcdef0123456789abcdeg", std::nullopt, fallback},
        {"inner blank", "0123456789abcdef 123456789abcdef", std::nullopt, fallback},
        {"empty", "", std::nullopt, fallback},
        {"missing", std::nullopt, std::nullopt, fallback},
        {"second file when the first is missing", std::nullopt, "FEDCBA9876543210FEDCBA9876543210",
         u"fedcba9876543210fedcba9876543210"_qs},
        {"second file when the first is invalid", "garbage", "fedcba9876543210fedcba9876543210",
         u"fedcba9876543210fedcba9876543210"_qs},
    };
    ScopedEnvironmentVariable user("USERNAME", QByteArray("Tester"));
    int index = 0;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // Each case gets its own directory, so a file written by an earlier case can't turn up
        // where a later one expects none.
        const QString dir = root.path() + QStringLiteral("/case%1").arg(index++);
        ASSERT_TRUE(QDir().mkpath(dir));
        const QStringList files = {dir + "/machine-id", dir + "/dbus-machine-id"};
        const std::optional<QByteArray> contents[] = {c.first, c.second};
        for (int i = 0; i < 2; ++i) {
            // A missing file is not created at all, which keeps "missing" distinct from "empty",
            // where a file of zero bytes exists.
            if (!contents[i]) continue;
            QFile file(files[i]);
            ASSERT_TRUE(file.open(QIODevice::WriteOnly));
            // The QFile goes out of scope at the end of this pass, which closes it and flushes the
            // bytes before the reader opens the same path.
            file.write(*contents[i]);
        }
        EXPECT_EQ(MachineIdentifier::read(files), c.expected);
    }
}

TEST(MachineIdentifierTest, FallbackIsLowerCaseHostAndUserName) {
    EXPECT_EQ(MachineIdentifier::fallbackIdentifier(u"Build-HOST"_qs, u"Alice"_qs), "win_fallback_build-host_alice");
    EXPECT_EQ(MachineIdentifier::fallbackIdentifier(u"Build-HOST"_qs, std::nullopt), "win_fallback_build-host_user");

    // Only USERNAME is read: USER, which Linux sets, leaves the fallback at "_user".
    const QStringList none = {QStringLiteral("/nonexistent/machine-id")};
    ScopedEnvironmentVariable username("USERNAME", std::nullopt);
    ScopedEnvironmentVariable user("USER", QByteArray("bob"));
    EXPECT_EQ(MachineIdentifier::read(none),
              MachineIdentifier::fallbackIdentifier(QSysInfo::machineHostName(), std::nullopt));
    EXPECT_TRUE(MachineIdentifier::read(none).endsWith("_user"));
    // Changes the variable under the existing guard, which still restores the value saved at its
    // construction. The next call has to see "Carol", so the user name can't be cached.
    username.set(QByteArray("Carol"));
    EXPECT_TRUE(MachineIdentifier::read(none).endsWith("_carol"));
}

} // namespace
} // namespace nimbral
