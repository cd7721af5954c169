/*
 * Checks which fonts really draw the text, by laying it out and reading the family and glyph
 * indexes from the resulting glyph runs. The fixture skips these tests without a GUI application,
 * because font lookup and shaping need one.
 */
#include "presentation/theme/text_styles.h"

#include <QGlyphRun>
#include <QGuiApplication>
#include <QRawFont>
#include <QSet>
#include <QTextLayout>
#include <gtest/gtest.h>

namespace nimbral {
namespace {

// The glyph runs of text[from, from + length) laid out on one line; a length of -1 runs to the end.
QList<QGlyphRun> glyphRuns(const QString &text, const QFont &font, int from = 0, int length = -1) {
    QTextLayout layout(text, font);
    layout.beginLayout();
    // No width is set on the line, so the text does not wrap.
    layout.createLine();
    layout.endLayout();
    return layout.glyphRuns(from, length);
}

// Collecting into a set ignores how many runs there are, yet comparing it with a single family
// still fails for an extra fallback font or an empty layout.
QSet<QString> families(const QList<QGlyphRun> &runs) {
    QSet<QString> names;
    for (const QGlyphRun &run : runs)
        names.insert(run.rawFont().familyName());
    return names;
}

class ThemeFontsTest : public ::testing::Test {
protected:
    void SetUp() override {
        if (!qobject_cast<QGuiApplication *>(QCoreApplication::instance()))
            GTEST_SKIP() << "needs a display: run under xvfb-run";
    }
};

TEST_F(ThemeFontsTest, LatinRunsComeFromInterAndArabicRunsFromNotoSansArabic) {
    const QString arabic = QString::fromUtf8("مرحبا");
    for (TextRole role : {TextRole::BodyMedium, TextRole::TitleSmall, TextRole::HeadlineLarge}) {
        SCOPED_TRACE(static_cast<int>(role));
        const QFont font = themeFont(role, 1.0);
        EXPECT_EQ(families(glyphRuns("Live TV 24", font)), QSet<QString>{"Inter"});
        EXPECT_EQ(families(glyphRuns(arabic, font)), QSet<QString>{"Noto Sans Arabic"});
        const QString mixed = "Live " + arabic;
        EXPECT_EQ(families(glyphRuns(mixed, font, 0, 4)), QSet<QString>{"Inter"});
        // "Live " fills indexes 0 to 4, so the Arabic starts at 5. The space at index 4 belongs to
        // neither range.
        EXPECT_EQ(families(glyphRuns(mixed, font, 5, arabic.size())), QSet<QString>{"Noto Sans Arabic"});
    }
}

TEST_F(ThemeFontsTest, ArabicLettersAreShapedIntoJoiningForms) {
    // Three beh letters in a row take their initial, medial and final forms: three different glyphs.
    const QList<QGlyphRun> runs = glyphRuns(QString::fromUtf8("ببب"), themeFont(TextRole::BodyMedium, 1.0));
    ASSERT_EQ(runs.size(), 1);
    const QList<quint32> glyphs = runs[0].glyphIndexes();
    ASSERT_EQ(glyphs.size(), 3);
    // Without shaping, the same letter would give one glyph three times and a set of size 1.
    EXPECT_EQ(QSet<quint32>(glyphs.begin(), glyphs.end()).size(), 3);
}

} // namespace
} // namespace nimbral
