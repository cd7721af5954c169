/*
 * Checks the licence entries of the bundled fonts in two ways. The first test goes through the
 * shared registry and compares each text with the embedded font resource. The second points a
 * source at a temporary folder and calls that one source object again as files appear there.
 */
#include "presentation/theme/bundled_font_licenses.h"

#include "support/test_files.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace nimbral {
namespace {

QStringList packages(const QList<LicenseEntry> &entries) {
    QStringList names;
    for (const LicenseEntry &entry : entries)
        names.append(entry.package);
    return names;
}

TEST(BundledFontLicensesTest, RegisteringTwiceListsInterThenNotoOnceWithTheShippedTexts) {
    // The second call must add nothing: the exact two-name list below would not match if it listed
    // the fonts again.
    registerBundledFontLicenses();
    registerBundledFontLicenses();
    const QList<LicenseEntry> entries = LicenseRegistry::shared().licenses();
    // ASSERT rather than EXPECT, because the lines below index entries 0 and 1.
    ASSERT_EQ(packages(entries), QStringList({"Inter", "Noto Sans Arabic"}));
    const QByteArray interText = testing::readFileBytes(":/assets/fonts/inter/OFL.txt");
    const QByteArray notoText = testing::readFileBytes(":/assets/fonts/noto_sans_arabic/OFL.txt");
    EXPECT_EQ(entries[0].text.toUtf8(), interText);
    EXPECT_EQ(entries[1].text.toUtf8(), notoText);
    // Paragraphs stay apart, as the licence page shows them.
    EXPECT_TRUE(entries[0].text.contains("\n\nPREAMBLE\n"));
    EXPECT_TRUE(entries[0].text.startsWith("Copyright"));
    EXPECT_NE(interText, notoText);
}

TEST(BundledFontLicensesTest, SourceReadsWhenAskedAndSkipsMissingTexts) {
    QTemporaryDir root;
    ASSERT_TRUE(root.isValid());
    const QString base = root.path() + "/";
    const LicenseRegistry::Source source = bundledFontLicenseSource(base);
    EXPECT_TRUE(source().isEmpty());

    // Written after the source was made: only reading the list reads the files.
    testing::writeFileBytes(base + "assets/fonts/noto_sans_arabic/OFL.txt", "Noto\n\nterms\n");
    const QList<LicenseEntry> notoOnly = source();
    ASSERT_EQ(packages(notoOnly), QStringList({"Noto Sans Arabic"}));
    EXPECT_EQ(notoOnly[0].text, "Noto\n\nterms\n");

    // Inter is written last yet expected first, so the order comes from the source and not from
    // when the files appeared.
    testing::writeFileBytes(base + "assets/fonts/inter/OFL.txt", "Inter\n");
    EXPECT_EQ(packages(source()), QStringList({"Inter", "Noto Sans Arabic"}));
}

} // namespace
} // namespace nimbral
