#include "support/beside_program.h"
#include "support/qstring_print.h"

#include <QDirIterator>
#include <QFile>
#include <QRegularExpression>

#include <gtest/gtest.h>

namespace nimbral {
namespace {

// What a user reads about where secrets go or which system this is must describe this build; these phrases
// only ever describe another one.
const QStringList kForeignPlatformClaims = {QStringLiteral("DPAPI"), QStringLiteral("Windows user"),
                                            QStringLiteral("Windows PC"), QStringLiteral("Windows x64"),
                                            QStringLiteral("C:\\")};

struct AllowedClaim {
    const char *file; // relative to src/
    const char *claim;
    const char *reason;
};

const AllowedClaim kAllowed[] = {
    {"presentation/screens/startup_flags.cpp", "Windows x64",
     "the start-up log line, written to the log file only and never shown on screen"},
    {"infrastructure/companion/companion_portal_client.cpp", "Windows PC",
     "the device nickname sent to the companion portal, a text for peers, not for this screen"},
};

QString sourceRoot() {
    return testing::besideProgram(NIMBRAL_SOURCE_DIR);
}

bool isAllowed(const QString &relative, const QString &claim) {
    for (const AllowedClaim &allowed : kAllowed)
        if (relative == QLatin1String(allowed.file) && claim == QLatin1String(allowed.claim)) return true;
    return false;
}

QString readAll(const QString &path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) return {};
    return QString::fromUtf8(file.readAll());
}

// Every source of visible text: the nine message tables, the QML, and the C++ that holds inline text tables.
TEST(PlatformClaimsScanTest, NoUserFacingTextDescribesAnotherPlatform) {
    const QString root = sourceRoot();
    QStringList scanned;
    QStringList found;
    QDirIterator files(
        root, {QStringLiteral("*.json"), QStringLiteral("*.qml"), QStringLiteral("*.cpp"), QStringLiteral("*.h")},
        QDir::Files, QDirIterator::Subdirectories);
    while (files.hasNext()) {
        const QString path = files.next();
        const QString relative = QDir(root).relativeFilePath(path);
        const QString text = readAll(path);
        scanned << relative;
        for (const QString &claim : kForeignPlatformClaims)
            if (text.contains(claim) && !isAllowed(relative, claim)) found << relative + QStringLiteral(": ") + claim;
    }
    EXPECT_TRUE(scanned.contains(QStringLiteral("l10n/catalogue/app_ar.json")));
    EXPECT_TRUE(scanned.contains(QStringLiteral("presentation/dialogs/account/AccountDeviceDialog.qml")));
    EXPECT_EQ(found, QStringList());
}

// Translators wrote the platform's name into their own words ("compte utilisateur Windows"), which the
// English phrases above miss; no message of the tables needs the name at all.
TEST(PlatformClaimsScanTest, NoMessageTableNamesWindows) {
    const QDir catalogue(sourceRoot() + QStringLiteral("/l10n/catalogue"));
    const QStringList tables = catalogue.entryList({QStringLiteral("app_*.json")}, QDir::Files);
    ASSERT_EQ(tables.size(), 9);
    for (const QString &table : tables) {
        SCOPED_TRACE(table.toStdString());
        const QString text = readAll(catalogue.filePath(table));
        ASSERT_FALSE(text.isEmpty());
        EXPECT_FALSE(text.contains(QRegularExpression(QStringLiteral("\\bWindows\\b"))));
    } // The inline tables of the settings pages carry their nine languages in C++.
    QDirIterator inlineTables(sourceRoot() + QStringLiteral("/presentation"), {QStringLiteral("*_texts.cpp")},
                              QDir::Files, QDirIterator::Subdirectories);
    int inlineCount = 0;
    while (inlineTables.hasNext()) {
        const QString path = inlineTables.next();
        SCOPED_TRACE(path.toStdString());
        ++inlineCount;
        EXPECT_FALSE(readAll(path).contains(QRegularExpression(QStringLiteral("\\bWindows\\b"))));
    }
    EXPECT_GT(inlineCount, 0);
}

// The allow-list names texts that exist; a stale entry would hide nothing and should go.
TEST(PlatformClaimsScanTest, EveryAllowedClaimIsStillThere) {
    for (const AllowedClaim &allowed : kAllowed) {
        SCOPED_TRACE(allowed.file);
        EXPECT_TRUE(readAll(sourceRoot() + QLatin1Char('/') + QLatin1String(allowed.file))
                        .contains(QLatin1String(allowed.claim)))
            << allowed.reason;
    }
}

} // namespace
} // namespace nimbral
