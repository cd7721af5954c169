/*
 * Walks one bridge through a chain of locale changes and checks its language code, text table,
 * direction and signal count along the way. All steps share that bridge and one spy whose count
 * accumulates, so reordering the steps or dropping one changes what the later ones expect.
 */
#include "presentation/theme/l10n_bridge.h"

#include "l10n/app_localizations.h"
#include "l10n/app_localizations_delegate.h"

#include <QSignalSpy>
#include <gtest/gtest.h>

namespace nimbral {
namespace {

TEST(L10nBridgeTest, ALanguageChangeSwapsTheTableAndDirectionAndAnnouncesItOnce) {
    L10nBridge bridge(QLocale(QLocale::English, QLocale::UnitedStates));
    EXPECT_EQ(bridge.languageCode(), "en");
    EXPECT_FALSE(bridge.isRtl());
    EXPECT_EQ(bridge.localizations().navLiveTv(), "Live TV");
    QSignalSpy changes(&bridge, &L10nBridge::languageChanged);

    bridge.setLocale(QLocale(QLocale::Arabic, QLocale::Egypt));
    EXPECT_EQ(changes.count(), 1);
    EXPECT_EQ(bridge.languageCode(), "ar");
    EXPECT_TRUE(bridge.isRtl());
    EXPECT_NE(bridge.localizations().navLiveTv(), "Live TV");

    bridge.setLocale(QLocale(QLocale::Arabic, QLocale::SaudiArabia)); // same language: nothing to announce
    EXPECT_EQ(changes.count(), 1);

    // The throw has to leave the Arabic state whole, with no signal sent. German then takes the
    // count from 1 to 2.
    EXPECT_THROW(bridge.setLocale(QLocale(QLocale::Japanese)), UnsupportedLocaleError);
    EXPECT_EQ(changes.count(), 1);
    EXPECT_EQ(bridge.languageCode(), "ar");
    EXPECT_TRUE(bridge.isRtl());

    bridge.setLocale(QLocale(QLocale::German));
    EXPECT_EQ(changes.count(), 2);
    EXPECT_FALSE(bridge.isRtl());
}

} // namespace
} // namespace nimbral
