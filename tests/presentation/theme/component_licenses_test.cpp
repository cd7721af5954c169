/*
 * Compares the licences page's data with what the built player really uses. One test reads the
 * libraries named in the player's executable, another opens the real windows and reads which Qt
 * files this process then has mapped. Both ask the Debian package database who owns each file,
 * then look for that owner among the listed components: by binary package in the first case, by
 * source package in the second. The remaining tests check the names shown on the page and how a
 * manifest is read from a folder. The first two need readelf or dpkg-query on the machine.
 */
#include "presentation/theme/component_licenses.h"

#include "presentation/qml_services.h"
#include "presentation/screens/home_screen_dialogs.h"
#include "presentation/screens/shell.h"
#include "presentation/theme/bundled_font_licenses.h"
#include "presentation/widgets/artwork/artwork_decode.h"
#include "support/beside_program.h"
#include "support/controller/controller_rig.h"
#include "support/fake_web_view_backend.h"
#include "support/png_bytes.h"
#include "support/qml/keep_gl_drivers_loaded.h"
#include "support/qml/window_activation.h"
#include "support/qstring_print.h"
#include "support/run_task.h"
#include "support/test_files.h"

#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QRegularExpression>
#include <QSet>
#include <QTemporaryDir>
#include <QTest>
#include <gtest/gtest.h>
#include <optional>

namespace nimbral {
namespace {

// Blocks for up to 60 seconds and returns standard output alone. A program that cannot start or
// runs too long gives an empty string, so callers have to treat empty output as failure. The exit
// status is not looked at, which matters for dpkg-query -S: it reports an error when one path is
// unknown but still prints the owners of the others.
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
    // A matching line ends like "(NEEDED) Shared library: [libz.so.1]", and the capture takes the
    // part between the brackets, here libz.so.1.
    const QRegularExpression needed(QStringLiteral("\\(NEEDED\\)\\s+Shared library: \\[([^\\]]+)\\]"));
    for (const QRegularExpressionMatch &match : needed.globalMatch(dynamic)) {
        // The first folder that holds the name wins. The name is usually a symbolic link such as
        // libz.so.1, so the canonical path is kept: it leads to the real file, which is what a
        // package installs.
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
    // Removes the four characters of "/usr" and keeps the slash after them: "/usr/lib/libz.so.1"
    // becomes "/lib/libz.so.1".
    if (unmerged.startsWith(QLatin1String("/usr/"))) unmerged.remove(0, 4);
    for (const QString &path : {file, unmerged}) {
        const QString found = run(QStringLiteral("dpkg-query"), {QStringLiteral("-S"), path});
        // The reply looks like "zlib1g:amd64: /usr/lib/...". Cutting at the first colon leaves
        // "zlib1g", without the architecture. If several packages share the path, as in "a, b:
        // /path", the cut at the comma keeps the first.
        const QString package = found.section(QLatin1Char(':'), 0, 0).section(QLatin1Char(','), 0, 0).trimmed();
        if (!package.isEmpty()) return package;
    }
    return {};
}

// Only the package name takes part in the comparison; the reason tells the reader why the entry is
// exempt from being listed.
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
    // Drops an architecture suffix before comparing, so "libc6:amd64" matches the entry "libc6".
    for (const ToolchainRuntime &runtime : kToolchainRuntimes)
        if (package.section(QLatin1Char(':'), 0, 0) == QLatin1String(runtime.package)) return true;
    return false;
}

TEST(ComponentLicensesTest, EveryLibraryThePlayerLinksIsListedWithVersionLicenceAndText) {
    // The first call makes the source, the second pair of parentheses runs it and reads the
    // entries.
    const QList<LicenseEntry> components = componentLicenseSource()();
    QSet<QString> listedPackages;
    for (const LicenseEntry &component : components) {
        SCOPED_TRACE(component.package.toStdString());
        EXPECT_FALSE(component.text.trimmed().isEmpty());
        EXPECT_FALSE(component.version.isEmpty());
        EXPECT_FALSE(component.licenseName.isEmpty());
        EXPECT_FALSE(component.distributionPackages.isEmpty());
        // Stored without the architecture, since the packages looked up further down are compared
        // in that form too.
        for (const QString &package : component.distributionPackages)
            listedPackages.insert(package.section(QLatin1Char(':'), 0, 0));
    }
    const QStringList libraries = librariesThePlayerNames();
    // Without a minimum, a failed readelf would give an empty list and the loop below would pass
    // having checked nothing.
    ASSERT_GE(libraries.size(), 10) << "the player's dynamic section was not read";
    for (const QString &library : libraries) {
        SCOPED_TRACE(library.toStdString());
        const QString package = owningPackage(library);
        // A library without a known owner ends the test here, because an empty name could not be
        // matched against the page.
        ASSERT_FALSE(package.isEmpty());
        if (isToolchainRuntime(package)) continue;
        EXPECT_TRUE(listedPackages.contains(package.section(QLatin1Char(':'), 0, 0))) << package.toStdString();
    }
}

// The Qt libraries and the Qt and QML plugins this process has mapped: what loading the program's QML brings
// besides what the program links.
QStringList mappedQtFiles() {
    QFile maps(QStringLiteral("/proc/self/maps"));
    if (!maps.open(QIODevice::ReadOnly)) return {};
    QSet<QString> files;
    for (const QByteArray &line : maps.readAll().split('\n')) {
        // In a line of the maps file the path is the last field and begins at the first slash.
        // Anonymous memory and entries like "[heap]" have no slash and are skipped.
        const qsizetype slash = line.indexOf('/');
        if (slash < 0) continue;
        const QString path = QString::fromUtf8(line.mid(slash));
        const QString name = QFileInfo(path).fileName();
        if (!name.contains(QLatin1String(".so"))) continue;
        // Qt's own libraries are known by their file name, plugins by their folder, because plugin
        // file names follow no common prefix. A file is mapped in several segments, hence several
        // lines, and the set keeps it once.
        if (name.startsWith(QLatin1String("libQt6")) || path.contains(QLatin1String("/qt6/plugins/")) ||
            path.contains(QLatin1String("/qt6/qml/")))
            files.insert(path);
    }
    QStringList sorted(files.begin(), files.end());
    // A set has no fixed order; sorting makes the files come up in the same order on each run.
    sorted.sort();
    return sorted;
}

// The Debian source package of each file, asked in two calls for all of them. The package database names a file
// by the path its package installed, with or without the "/usr" prefix the loader's path may differ in.
QHash<QString, QString> sourcePackagesOf(const QStringList &files) {
    // Maps both spellings of a path back to the caller's file. For "/usr/lib/a.so" the keys are
    // that path and "/lib/a.so"; for "/lib/a.so" they are that path and "/usr/lib/a.so". Whichever
    // one the database answers with then leads to the same file.
    QHash<QString, QString> fileOfPath;
    for (const QString &file : files) {
        fileOfPath.insert(file, file);
        fileOfPath.insert(file.startsWith(QLatin1String("/usr/")) ? file.mid(4) : QStringLiteral("/usr") + file, file);
    }
    QHash<QString, QString> binaryOf;
    // Usually only one spelling of each file is known to the database, so some of these paths are
    // expected to find no owner. The lines printed for the others are enough.
    const QString owners = run(QStringLiteral("dpkg-query"), QStringList{QStringLiteral("-S")} + fileOfPath.keys());
    for (const QString &line : owners.split(QLatin1Char('\n'), Qt::SkipEmptyParts)) {
        // Splits at ": /" and not at the first colon, which may belong to the architecture:
        // "libqt6core6:amd64: /usr/lib/..." gives the owner "libqt6core6:amd64". Skipping two
        // characters then leaves the path with its leading slash.
        const qsizetype separator = line.indexOf(QLatin1String(": /"));
        if (separator < 0) continue;
        const QString file = fileOfPath.value(line.mid(separator + 2).trimmed());
        if (!file.isEmpty()) binaryOf.insert(file, line.left(separator).section(QLatin1Char(','), 0, 0).trimmed());
    }
    QStringList binaries = binaryOf.values();
    binaries.removeDuplicates();
    QHash<QString, QString> sourceOfBinary;
    // Asks for one line per package with its name, a tab and its source package. ${Package} prints
    // the name without an architecture, so the table built from the reply is keyed by the bare
    // name.
    const QString sources =
        run(QStringLiteral("dpkg-query"),
            QStringList{QStringLiteral("-W"), QStringLiteral("-f=${Package}\t${source:Package}\n")} + binaries);
    for (const QString &line : sources.split(QLatin1Char('\n'), Qt::SkipEmptyParts))
        sourceOfBinary.insert(line.section(QLatin1Char('\t'), 0, 0), line.section(QLatin1Char('\t'), 1, 1));
    QHash<QString, QString> sourceOf;
    // The owner may still read "libqt6core6:amd64", so the suffix is cut before the lookup. A
    // package missing from the reply yields an empty source name, the same value the caller's
    // lookup gives for a file that has no entry at all.
    for (auto it = binaryOf.cbegin(); it != binaryOf.cend(); ++it)
        sourceOf.insert(it.key(), sourceOfBinary.value(it.value().section(QLatin1Char(':'), 0, 0)));
    return sourceOf;
}

// The source packages the page lists, from the manifest the build embeds.
QSet<QString> listedSourcePackages() {
    // Reads the manifest's "source" field straight from the JSON. A manifest that cannot be opened
    // gives an empty set, which the caller rejects before comparing.
    QFile manifest(componentLicensesRoot() + QStringLiteral("manifest.json"));
    if (!manifest.open(QIODevice::ReadOnly)) return {};
    QSet<QString> sources;
    for (const QJsonValue &component : QJsonDocument::fromJson(manifest.readAll()).array())
        sources.insert(component.toObject().value(QLatin1String("source")).toString());
    return sources;
}

// The main window as start-up builds it, with the settings window and the licences page open and a logo decoded:
// the Qt modules and QML and image plugins that took are loaded by the program at run time, and each must be on
// the page.
TEST(ComponentLicensesTest, EveryQtLibraryAndPluginTheRunningWindowMapsIsListed) {
    if (!qobject_cast<QGuiApplication *>(QCoreApplication::instance()))
        GTEST_SKIP() << "needs a display: run under xvfb-run";
    // The graphics API has to be chosen before the first Qt Quick window exists, and the controls
    // style before the first control is loaded, so both come ahead of the engine and the shell.
    QQuickWindow::setGraphicsApi(QSGRendererInterface::OpenGL);
    qputenv("QT_QUICK_CONTROLS_STYLE", "Basic");
    testing::ControllerRig rig;
    PlayerController &controller = rig.build();
    QmlServices services(controller.uiLocale(), DisplayPreferences{});
    {
        // The inner block ends the shell first and the engine after it, while the services and the
        // controller they were built with still exist.
        QQmlEngine engine;
        QmlServices::prepareEngine(engine);
        Shell shell(controller, services.l10n(),
                    UiServices{rig.clock, rig.timers, std::make_shared<ArtworkCache>(), nullptr, nullptr, nullptr,
                               std::make_shared<testing::FakeBrowserLauncher>(), nullptr});
        QQuickWindow *window = shell.createMainWindow(engine);
        ASSERT_NE(window, nullptr);
        ASSERT_TRUE(testing::activateWindow(window));
        shell.dialogs()->openPlaybackSettingsDialog(SettingsSection::about);
        QQuickItem *button = nullptr;
        // Waits while processing events, since the button may only exist once the dialog has been
        // built. The lambda keeps the pointer it finds for the click below.
        ASSERT_TRUE(QTest::qWaitFor(
            [&] {
                button = window->findChild<QQuickItem *>(QStringLiteral("about_open_licenses_button"));
                return button != nullptr;
            },
            testing::kPatientWaitMs));
        QMetaObject::invokeMethod(button, "clicked");
        ASSERT_TRUE(QTest::qWaitFor(
            [&] { return window->findChild<QQuickItem *>(QStringLiteral("licenses_scroller")) != nullptr; },
            testing::kPatientWaitMs));
        // Qt's image reader loads every installed image plugin to find the one for a picture.
        ASSERT_FALSE(decodeArtwork(testing::pngBytes(QSize(8, 8)), 8, ArtworkCache::kMaxBytes).isNull());
        testing::keepGlDriversLoaded();
    }

    const QStringList files = mappedQtFiles();
    // Proves that the window really brought in QML plugins; otherwise the loop could pass on the
    // linked Qt libraries alone.
    ASSERT_FALSE(files.filter(QStringLiteral("/qt6/qml/")).isEmpty()) << "no QML plugin was seen mapped";
    const QHash<QString, QString> sourceOf = sourcePackagesOf(files);
    const QSet<QString> listed = listedSourcePackages();
    ASSERT_FALSE(listed.isEmpty());
    for (const QString &file : files) {
        SCOPED_TRACE(file.toStdString());
        const QString source = sourceOf.value(file);
        // Covers both a file that no package claims and a package whose source is unknown, as
        // either one ends up as an empty string.
        ASSERT_FALSE(source.isEmpty()) << "no installed package holds it";
        EXPECT_TRUE(listed.contains(source)) << source.toStdString();
    }
}

// The components a user of this build relies on, each under the name the page shows.
TEST(ComponentLicensesTest, ThePageNamesTheMainComponentsAndBothFonts) {
    // Joins components and fonts straight from their sources, so the result does not depend on
    // what other tests put into the shared registry.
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
    // Three entries, but g.txt is never written, so "Gone" must drop out. Zeta stands before Alpha
    // to show that the manifest's order is kept and not sorted, and "1:3" that a version
    // containing a colon comes through whole.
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
    // Versions come from versions.json, a file apart from the manifest; a name it does not hold
    // gives an empty string.
    EXPECT_EQ(shippedPackageVersion(QStringLiteral("fonts-x"), base), QStringLiteral("2.0-1"));
    EXPECT_EQ(shippedPackageVersion(QStringLiteral("fonts-y"), base), QString());
}

} // namespace
} // namespace nimbral
