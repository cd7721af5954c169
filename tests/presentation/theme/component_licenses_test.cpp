#include "presentation/theme/component_licenses.h"

#include "presentation/theme/bundled_font_licenses.h"
#include "support/beside_program.h"
#include "support/qstring_print.h"
#include "support/test_files.h"

#include <QFileInfo>
#include <QProcess>
#include <QRegularExpression>
#include <QSet>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace nimbral {
namespace {

QString run(const QString &program, const QStringList &arguments) {
    QProcess process;
    process.start(program, arguments);
    if (!process.waitForFinished(60000)) return {};
    return QString::fromUtf8(process.readAllStandardOutput());
}

// The shared libraries the built player names itself (its dynamic section), as files on this system.
QStringList librariesThePlayerNames() {
    const QString dynamic =
        run(QStringLiteral("readelf"), {QStringLiteral("-d"), testing::besideProgram(NIMBRAL_PLAYER_EXECUTABLE)});
    QStringList files;
    const QRegularExpression needed(QStringLiteral("\\(NEEDED\\)\\s+Shared library: \\[([^\\]]+)\\]"));
    for (const QRegularExpressionMatch &match : needed.globalMatch(dynamic)) {
        for (const char *folder : {"/usr/lib/x86_64-linux-gnu/", "/lib/x86_64-linux-gnu/", "/usr/lib/"}) {
            const QString path = QString::fromLatin1(folder) + match.captured(1);
            if (QFileInfo::exists(path)) {
                files.append(QFileInfo(path).canonicalFilePath());
                break;
            }
        }
    }
    return files;
}

// The package database names a library by the path its package installed, which may lack the "/usr" prefix.
QString owningPackage(const QString &file) {
    QString unmerged = file;
    if (unmerged.startsWith(QLatin1String("/usr/"))) unmerged.remove(0, 4);
    for (const QString &path : {file, unmerged}) {
        const QString found = run(QStringLiteral("dpkg-query"), {QStringLiteral("-S"), path});
        const QString package = found.section(QLatin1Char(':'), 0, 0).section(QLatin1Char(','), 0, 0).trimmed();
        if (!package.isEmpty()) return package;
    }
    return {};
}

struct ToolchainRuntime {
    const char *package;
    const char *reason;
};

// Packages of the compiler and the C library: part of every system the program runs on, not components it
// brings.
const ToolchainRuntime kToolchainRuntimes[] = {
    {"libc6", "the C library and its maths library"},
    {"libstdc++6", "the C++ runtime of the compiler"},
    {"libgcc-s1", "the compiler's support library"},
    {"libasan8", "the address sanitizer of test builds"},
    {"libubsan1", "the undefined-behaviour sanitizer of test builds"},
};

bool isToolchainRuntime(const QString &package) {
    for (const ToolchainRuntime &runtime : kToolchainRuntimes)
        if (package.section(QLatin1Char(':'), 0, 0) == QLatin1String(runtime.package)) return true;
    return false;
}

TEST(ComponentLicensesTest, EveryLibraryThePlayerLinksIsListedWithVersionLicenceAndText) {
    const QList<LicenseEntry> components = componentLicenseSource()();
    QSet<QString> listedPackages;
    for (const LicenseEntry &component : components) {
        SCOPED_TRACE(component.package.toStdString());
        EXPECT_FALSE(component.text.trimmed().isEmpty());
        EXPECT_FALSE(component.version.isEmpty());
        EXPECT_FALSE(component.licenseName.isEmpty());
        EXPECT_FALSE(component.distributionPackages.isEmpty());
        for (const QString &package : component.distributionPackages)
            listedPackages.insert(package.section(QLatin1Char(':'), 0, 0));
    }
    const QStringList libraries = librariesThePlayerNames();
    ASSERT_GE(libraries.size(), 10) << "the player's dynamic section was not read";
    for (const QString &library : libraries) {
        SCOPED_TRACE(library.toStdString());
        const QString package = owningPackage(library);
        ASSERT_FALSE(package.isEmpty());
        if (isToolchainRuntime(package)) continue;
        EXPECT_TRUE(listedPackages.contains(package.section(QLatin1Char(':'), 0, 0))) << package.toStdString();
    }
}

// The components a user of this build relies on, each under the name the page shows.
TEST(ComponentLicensesTest, ThePageNamesTheMainComponentsAndBothFonts) {
    QList<LicenseEntry> entries = componentLicenseSource()();
    entries.append(bundledFontLicenseSource(QStringLiteral(":/"))());
    QStringList names;
    for (const LicenseEntry &entry : entries)
        names.append(entry.package);
    for (const char *expected :
         {"Qt 6 Base", "Qt 6 Qt Quick and QML", "Qt 6 WebEngine (Chromium)", "libmpv", "FFmpeg", "libsodium", "OpenSSL",
          "zlib", "ICU", "qrcodegen", "QCoro", "nlohmann json", "Inter", "Noto Sans Arabic"})
        EXPECT_TRUE(names.contains(QString::fromLatin1(expected))) << expected;
    for (const LicenseEntry &font : bundledFontLicenseSource(QStringLiteral(":/"))()) {
        SCOPED_TRACE(font.package.toStdString());
        EXPECT_FALSE(font.version.isEmpty());
        EXPECT_EQ(font.licenseName, QStringLiteral("OFL-1.1"));
    }
}

TEST(ComponentLicensesTest, ReadsTheManifestInOrderAndSkipsATextItCannotRead) {
    QTemporaryDir root;
    ASSERT_TRUE(root.isValid());
    const QString base = root.path() + QStringLiteral("/");
    testing::writeFileBytes(base + "manifest.json",
                            R"([{"name":"Zeta","version":"2","license":"MIT","packages":["libzeta1"],"text":"z.txt"},
                                {"name":"Gone","version":"1","license":"ISC","packages":["libgone0"],"text":"g.txt"},
                                {"name":"Alpha","version":"1:3","license":"GPL-2+","packages":["a1","a2"],
                                 "text":"a.txt"}])");
    testing::writeFileBytes(base + "z.txt", "Zeta terms\n");
    testing::writeFileBytes(base + "a.txt", "Alpha terms\n");
    testing::writeFileBytes(base + "versions.json", R"({"fonts-x":"2.0-1"})");
    const QList<LicenseEntry> entries = componentLicenseSource(base)();
    ASSERT_EQ(entries.size(), 2);
    EXPECT_EQ(entries[0], (LicenseEntry{"Zeta", "Zeta terms\n", "2", "MIT", {"libzeta1"}}));
    EXPECT_EQ(entries[1], (LicenseEntry{"Alpha", "Alpha terms\n", "1:3", "GPL-2+", {"a1", "a2"}}));
    EXPECT_EQ(shippedPackageVersion(QStringLiteral("fonts-x"), base), QStringLiteral("2.0-1"));
    EXPECT_EQ(shippedPackageVersion(QStringLiteral("fonts-y"), base), QString());
}

} // namespace
} // namespace nimbral
