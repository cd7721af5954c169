#include "presentation/nimbral_qml_fixture.h"
#include "presentation/text_ink.h"

#include <QFont>
#include <QLocale>
#include <QQuickWindow>
#include <functional>
#include <vector>

namespace nimbral {
namespace {

class AppTextTest : public testing::NimbralQmlFixture {
protected:
    QString shown(const char *name) { return item(name)->property("text").toString(); }
};

TEST_F(AppTextTest, RightToLeftUiMarksValuesAndIslandsMarkThemLeftToRight) {
    ASSERT_TRUE(loadNimbral(R"(
Column {
    LayoutMirroring.enabled: L10n.isRtl
    LayoutMirroring.childrenInherit: true
    AppText { objectName: "plain"; value: "Live 24" }
    Item {
        width: 100
        height: 30
        LayoutMirroring.enabled: false
        LayoutMirroring.childrenInherit: true
        AppText { objectName: "island"; value: "12:30" }
    }
}
)"));
    EXPECT_EQ(shown("plain"), "Live 24");
    EXPECT_EQ(shown("island"), "12:30");
    EXPECT_EQ(item("plain")->property("value").toString(), "Live 24");

    services().l10n().setLocale(QLocale(QLocale::Arabic));
    EXPECT_EQ(shown("plain"), QString(QChar(0x200F)) + "Live 24");
    EXPECT_EQ(shown("island"), QString(QChar(0x200E)) + "12:30");
    EXPECT_EQ(item("plain")->property("value").toString(), "Live 24");

    services().l10n().setLocale(QLocale(QLocale::French));
    EXPECT_EQ(shown("plain"), "Live 24");
    EXPECT_EQ(shown("island"), "12:30");
}

// A stranger's text runs in its own direction: a Latin title cut in a right-to-left UI keeps its first
// letters and loses its end, while it still lines up with the UI's start edge. A sentence in the UI's language
// keeps the UI's direction.
TEST_F(AppTextTest, AStrangersTextIsCutAtItsOwnEndAndStartsAtTheUisStart) {
    ASSERT_TRUE(loadNimbral(R"(
Column {
    LayoutMirroring.enabled: L10n.isRtl
    LayoutMirroring.childrenInherit: true
    width: 300
    AppText {
        objectName: "cut"
        width: 160
        value: "The Midnight Kingdom of the North"
        ownDirection: true
        maximumLineCount: 1
        elide: Text.ElideRight
    }
    AppText { objectName: "short"; width: 300; value: "Dune"; ownDirection: true }
}
)"));
    using testing::EllipsisSide;
    struct Case {
        QLocale::Language language;
        bool rightAligned;
    };
    for (const Case &c : {Case{QLocale::English, false}, Case{QLocale::Arabic, true}, Case{QLocale::French, false}}) {
        SCOPED_TRACE(QLocale::languageToString(c.language).toStdString());
        services().l10n().setLocale(QLocale(c.language));
        ASSERT_TRUE(waitForFrame());
        ASSERT_TRUE(item("cut")->property("truncated").toBool());
        EXPECT_EQ(testing::ellipsisSide(item("cut")), EllipsisSide::Right);
        EXPECT_EQ(item("cut")->property("value").toString(), "The Midnight Kingdom of the North");
        const auto [left, right] = testing::inkColumns(item("short"));
        ASSERT_GE(left, 0);
        EXPECT_EQ(right > 250, c.rightAligned) << left << ".." << right;
        EXPECT_EQ(left < 50, !c.rightAligned) << left << ".." << right;
    }
}

// A stranger's text stands on the baseline of the UI's texts beside it in either UI, whichever fonts its letters
// and their direction marks take.
TEST_F(AppTextTest, AStrangersTextStandsOnTheBaselineOfTheUisTextsBesideIt) {
    ASSERT_TRUE(loadNimbral(R"(
Row {
    LayoutMirroring.enabled: L10n.isRtl
    LayoutMirroring.childrenInherit: true
    AppText { objectName: "year"; value: "2022" }
    AppText { objectName: "latin"; value: "Documentaries"; ownDirection: true }
    AppText { objectName: "arabic"; value: "وثائقي"; ownDirection: true }
}
)"));
    const auto baseline = [&](const char *name) { return item(name)->baselineOffset(); };
    EXPECT_DOUBLE_EQ(baseline("latin"), baseline("year"));
    EXPECT_DOUBLE_EQ(baseline("arabic"), baseline("year"));
    services().l10n().setLocale(QLocale(QLocale::Arabic));
    ASSERT_TRUE(waitForFrame());
    EXPECT_DOUBLE_EQ(baseline("latin"), baseline("year"));
    EXPECT_DOUBLE_EQ(baseline("arabic"), baseline("year"));
}

// A stranger's paragraph keeps its lines evenly apart in a right-to-left UI, and where they stand in a
// left-to-right one: no taller font rides on its first line alone.
TEST_F(AppTextTest, AStrangersParagraphKeepsItsLinesEvenlyApartInEitherUi) {
    ASSERT_TRUE(loadNimbral(R"(
Column {
    LayoutMirroring.enabled: L10n.isRtl
    LayoutMirroring.childrenInherit: true
    AppText { objectName: "cast"; width: 300; value: "Paul Atreides\nLady Jessica\nDuke Leto"; ownDirection: true }
}
)"));
    const double lineHeight = item("cast")->property("lineHeight").toDouble();
    std::vector<int> leftToRight;
    for (const QLocale::Language language : {QLocale::English, QLocale::Arabic}) {
        SCOPED_TRACE(QLocale::languageToString(language).toStdString());
        services().l10n().setLocale(QLocale(language));
        ASSERT_TRUE(waitForFrame());
        const std::vector<int> tops = testing::inkLineTops(item("cast"));
        ASSERT_EQ(tops.size(), 3u);
        for (std::size_t line = 1; line < tops.size(); ++line)
            EXPECT_NEAR(tops[line] - tops[line - 1], lineHeight, 1.5) << "above line " << line + 1;
        if (leftToRight.empty())
            leftToRight = tops;
        else
            EXPECT_NEAR(tops.front(), leftToRight.front(), 1) << "the first line";
    }
}

// An icon beside a label sits on the middle of the label's letters in either script, in the buttons and their
// kin, also once the UI runs left to right again. The Arabic font, and the direction mark a right-to-left UI puts
// before a Latin label, would stand the letters far lower in their line than the theme's Latin font does.
TEST_F(AppTextTest, IconsSitOnTheMiddleOfTheirLabelsLettersInEitherScript) {
    ASSERT_TRUE(loadNimbral(R"(
Column {
    id: column
    readonly property bool arabic: L10n.isRtl
    LayoutMirroring.enabled: L10n.isRtl
    LayoutMirroring.childrenInherit: true
    spacing: 12
    OutlinedButton { objectName: "outlined"; glyph: GlyphItem.Renew; text: column.arabic ? "البدء من جديد" : "Start over" }
    FilledButton { objectName: "filled"; glyph: GlyphItem.Play; text: column.arabic ? "تشغيل" : "Play" }
    TextButton { objectName: "text"; glyph: GlyphItem.Cross; text: column.arabic ? "إزالة" : "Remove" }
    OutlinedButton { objectName: "latin label"; glyph: GlyphItem.Renew; text: "Dune" }
    TopBarTab { objectName: "tab"; glyph: GlyphItem.Home; text: column.arabic ? "الرئيسية" : "Home" }
    DetailsPill { objectName: "pill"; glyph: GlyphItem.Folder; text: column.arabic ? "خيال علمي" : "Science Fiction" }
    SettingsSidebarItem {
        objectName: "menu entry"
        width: 240
        glyph: GlyphItem.Settings
        label: column.arabic ? "المظهر" : "Appearance"
    }
    SettingsComboBox {
        objectName: "drop-down"
        width: 240
        model: [{ value: "auto", label: column.arabic ? "تلقائي" : "Automatic" }]
    }
    MessageBanner {
        objectName: "banner"
        width: 480
        glyph: GlyphItem.InfoMark
        message: column.arabic ? "تعذّر تحميل دليل البرامج" : "The guide could not load"
    }
}
)",
                            QSize(520, 620)));
    for (const QLocale::Language language : {QLocale::English, QLocale::Arabic, QLocale::French}) {
        services().l10n().setLocale(QLocale(language));
        ASSERT_TRUE(waitForFrame());
        for (const char *name :
             {"outlined", "filled", "text", "latin label", "tab", "pill", "menu entry", "drop-down", "banner"}) {
            SCOPED_TRACE(QLocale::languageToString(language).toStdString() + ", " + name);
            QQuickItem *icon = nullptr;
            QQuickItem *label = nullptr;
            std::function<void(QQuickItem *)> walk = [&](QQuickItem *from) {
                if (!from->isVisible()) return;
                if (!label && from->inherits("QQuickText")) label = from;
                if (!icon && QString::fromLatin1(from->metaObject()->className()).contains(u"GlyphItem")) icon = from;
                for (QQuickItem *child : from->childItems())
                    walk(child);
            };
            walk(item(name));
            ASSERT_TRUE(icon && label);
            const auto [iconTop, iconBottom] = testing::inkRowsOfItem(view(), icon);
            const auto [labelTop, labelBottom] = testing::inkRowsOfItem(view(), label);
            ASSERT_GE(iconTop, 0);
            ASSERT_GE(labelTop, 0);
            EXPECT_NEAR((labelTop + labelBottom) / 2, (iconTop + iconBottom) / 2, 2.5)
                << "letters " << labelTop << ".." << labelBottom << ", icon " << iconTop << ".." << iconBottom;
        }
    }
}

TEST_F(AppTextTest, FontAndLineHeightFollowTheRoleAndTextScale) {
    ASSERT_TRUE(loadNimbral(R"(
Column {
    AppText { objectName: "body"; value: "Body"; role: TextRole.BodyMedium }
    AppText { objectName: "tooltip"; value: "Tip"; role: TextRole.TooltipLabel }
}
)"));
    QQuickItem *body = item("body");
    EXPECT_EQ(body->property("font").value<QFont>().pixelSize(), 16);
    EXPECT_DOUBLE_EQ(body->property("lineHeight").toDouble(), 16 * 1.48);
    EXPECT_EQ(body->property("lineHeightMode").toInt(), 1); // Text.FixedHeight
    EXPECT_EQ(body->property("color").value<QColor>(), QColor(0xF1, 0xF5, 0xF9));

    services().displaySettings().setTextScale(1.25);
    EXPECT_EQ(body->property("font").value<QFont>().pixelSize(), 20);
    EXPECT_DOUBLE_EQ(body->property("lineHeight").toDouble(), 16 * 1.48 * 1.25);
    // A style without a height keeps the font's own line spacing.
    EXPECT_EQ(item("tooltip")->property("lineHeightMode").toInt(), 0); // Text.ProportionalHeight
    EXPECT_DOUBLE_EQ(item("tooltip")->property("lineHeight").toDouble(), 1.0);
}

} // namespace
} // namespace nimbral
