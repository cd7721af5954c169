#include "presentation/screens/toolkit_translations.h"

#include "support/qstring_print.h"

#include <QCoreApplication>

#include <gtest/gtest.h>

namespace nimbral {
namespace {

// Each change replaces the catalogue: after Arabic and then English, nothing of the Arabic one is left.
TEST(ToolkitTranslationsSwitchTest, EachLanguageReplacesTheLastAndEnglishLeavesTheToolkitsOwn) {
    ToolkitTranslations translations;
    ASSERT_TRUE(translations.install(QLocale(QLocale::Arabic)));
    EXPECT_EQ(QCoreApplication::translate("QGuiApplication", "QT_LAYOUT_DIRECTION"), QStringLiteral("RTL"));
    ASSERT_TRUE(translations.install(QLocale(QLocale::German)));
    EXPECT_EQ(QCoreApplication::translate("QPlatformTheme", "Cancel"), QStringLiteral("Abbrechen"));
    translations.install(QLocale(QLocale::English));
    EXPECT_EQ(QCoreApplication::translate("QPlatformTheme", "Cancel"), QStringLiteral("Cancel"));
    EXPECT_NE(QCoreApplication::translate("QGuiApplication", "QT_LAYOUT_DIRECTION"), QStringLiteral("RTL"));
}

} // namespace
} // namespace nimbral
