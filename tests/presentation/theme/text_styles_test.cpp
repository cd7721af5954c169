/*
 * Pins the typography of the theme by comparing each role's font, line height and colour with
 * literal values. The first test covers scale 1.0 role by role, the second shows how a scale
 * enters the numbers, and the third covers the display roles, which keep the default size and
 * weight. The tests share no state, and each loop names its role in the trace so that a failing
 * row can be found.
 */
#include "presentation/theme/text_styles.h"

#include <QFont>
#include <QMetaEnum>
#include <gtest/gtest.h>

namespace nimbral {
namespace {

TEST(TextStylesTest, RolesAndSharedStylesGiveTheirFontsHeightsAndColours) {
    struct Case {
        TextRole role;
        int pixelSize;
        int weight;
        std::optional<double> spacing; // absolute letter spacing; none leaves the font's
        double lineHeight;             // 0: left to the font
        QRgb colour;
        bool monospace = false;
    };
    const Case cases[] = {
        {TextRole::HeadlineLarge, 24, 600, -0.2, 24 * 1.28, 0xFFF1F5F9},
        {TextRole::HeadlineMedium, 22, 600, -0.15, 22 * 1.3, 0xFFF1F5F9},
        {TextRole::TitleLarge, 22, 600, -0.15, 22 * 1.3, 0xFFF1F5F9},
        {TextRole::HeadlineSmall, 20, 600, -0.1, 20 * 1.32, 0xFFF1F5F9},
        {TextRole::TitleMedium, 20, 600, -0.1, 20 * 1.32, 0xFFF1F5F9},
        {TextRole::TitleSmall, 16, 600, 0, 16 * 1.4, 0xFFF1F5F9},
        {TextRole::BodyLarge, 16, 400, 0, 16 * 1.48, 0xFFF1F5F9},
        {TextRole::BodyMedium, 16, 400, 0, 16 * 1.48, 0xFFF1F5F9},
        {TextRole::BodySmall, 14, 400, 0, 14 * 1.48, 0xFFB8C5D6},
        {TextRole::LabelSmall, 14, 400, 0, 14 * 1.48, 0xFFB8C5D6},
        {TextRole::LabelLarge, 15, 500, 0, 15 * 1.3, 0xFFF1F5F9},
        {TextRole::LabelMedium, 14, 500, 0, 14 * 1.44, 0xFFB8C5D6},
        {TextRole::TabLabelSelected, 14, 600, 0, 14 * 1.4, 0xFFB8C5D6},
        {TextRole::SourceStatus, 14, 500, std::nullopt, 14 * 1.4, 0xFFB8C5D6},
        {TextRole::CountCaption, 13, 600, 0, 13 * 1.25, 0xFFF1F5F9},
        {TextRole::StageFigure, 13, 500, 0, 13 * 1.25, 0xFFB8C5D6},
        {TextRole::CardTitle, 15, 600, 0, 15 * 1.34, 0xFFF1F5F9},
        {TextRole::DashboardFigure, 16, 500, std::nullopt, 16 * 1.4, 0xFFF1F5F9},
        {TextRole::SidebarEntry, 16, 500, 0, 16 * 1.45, 0xFFF1F5F9},
        {TextRole::SectionHeading, 18, 600, -0.1, 18 * 1.32, 0xFFF1F5F9},
        {TextRole::HeroTitle, 28, 600, -0.3, 28 * 1.22, 0xFFF1F5F9},
        {TextRole::TooltipLabel, 14, 500, std::nullopt, 0, 0xFFF1F5F9},
        {TextRole::ButtonLabel, 15, 500, 0, 15 * 1.3, 0xFFF1F5F9},
        {TextRole::StrongButtonLabel, 15, 600, 0, 15 * 1.3, 0xFF041318},
        {TextRole::BadgeCompact, 11, 700, 0.2, 0, 0xFF22D3EE, true}, // 10.5 rounds to 11
        {TextRole::BadgeFull, 12, 700, 0.2, 0, 0xFF22D3EE, true},    // 11.5 rounds to 12
    };
    const QStringList uiFamilies = {"Inter", "Noto Sans Arabic"};
    const QStringList monoFamilies = {"DejaVu Sans Mono", "Noto Sans Arabic"};
    for (const Case &c : cases) {
        SCOPED_TRACE(QMetaEnum::fromType<TextRole>().valueToKey(static_cast<int>(c.role)));
        const QFont font = themeFont(c.role, 1.0);
        // List equality also checks the order, which matters because Qt tries the families from
        // first to last.
        EXPECT_EQ(font.families(), c.monospace ? monoFamilies : uiFamilies);
        EXPECT_EQ(font.pixelSize(), c.pixelSize);
        EXPECT_EQ(font.weight(), c.weight);
        // A spacing of 0 still counts as a value here: it must have been set explicitly, unlike
        // nullopt.
        if (c.spacing) {
            EXPECT_EQ(font.letterSpacingType(), QFont::AbsoluteSpacing);
            // Rounding to steps of 1/64 is off by at most half a step. For -0.2 the nearest step
            // is -13/64 = -0.203125, about 0.003 away and within 1/128.
            EXPECT_NEAR(font.letterSpacing(), *c.spacing, 1.0 / 128); // the nearest 1/64 px Qt can hold
        } else {
            // The resolve mask records which attributes were set on the font. Reading the spacing
            // itself could not tell an untouched font from one explicitly set to 0.
            EXPECT_FALSE(font.resolveMask() & QFont::LetterSpacingResolved);
        }
        EXPECT_DOUBLE_EQ(themeLineHeight(c.role, 1.0), c.lineHeight);
        EXPECT_EQ(textStyle(c.role).color, c.colour);
    }
}

TEST(TextStylesTest, ScaleRoundsThePixelSizeButNotTheLineHeight) {
    struct Case {
        TextRole role;
        double scale;
        int pixelSize;
        double lineHeight;
    };
    // The scale applies to the unrounded size. BadgeCompact starts at 10.5, so 10.5 * 1.5 = 15.75
    // gives 16, whereas scaling the already rounded 11 would give 16.5 and then 17.
    const Case cases[] = {
        {TextRole::BodyLarge, 1.25, 20, 16 * 1.48 * 1.25},
        {TextRole::LabelLarge, 1.1, 17, 15 * 1.3 * 1.1},       // 16.5 rounds up
        {TextRole::HeadlineLarge, 1.35, 32, 24 * 1.28 * 1.35}, // 32.4 rounds down
        {TextRole::BadgeCompact, 1.5, 16, 0},                  // 15.75
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(QMetaEnum::fromType<TextRole>().valueToKey(static_cast<int>(c.role)));
        EXPECT_EQ(themeFont(c.role, c.scale).pixelSize(), c.pixelSize);
        EXPECT_DOUBLE_EQ(themeLineHeight(c.role, c.scale), c.lineHeight);
    }
}

TEST(TextStylesTest, DisplayRolesKeepQtsDefaultsWithTheThemeFamilies) {
    // The expected values come from a default-constructed font, so the test does not depend on the
    // platform's default size.
    const QFont defaults;
    for (TextRole role : {TextRole::DisplayLarge, TextRole::DisplayMedium, TextRole::DisplaySmall}) {
        SCOPED_TRACE(static_cast<int>(role));
        // A scale other than 1.0 is needed here, since at 1.0 a wrongly scaled size would go
        // unnoticed.
        const QFont font = themeFont(role, 1.5);
        EXPECT_EQ(font.families(), QStringList({"Inter", "Noto Sans Arabic"}));
        EXPECT_EQ(font.pointSizeF(), defaults.pointSizeF());
        // QFont holds its size in points or in pixels and reports -1 for the other, so both are
        // compared to show that the unit was kept too.
        EXPECT_EQ(font.pixelSize(), defaults.pixelSize());
        EXPECT_EQ(font.weight(), defaults.weight());
        EXPECT_EQ(themeLineHeight(role, 1.5), 0);
    }
}

} // namespace
} // namespace nimbral
