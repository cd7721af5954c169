/*
 * Checks when PaneDormancy runs its recompute callback: at once while the pane is active, and at
 * most once on showing after changes made while hidden. Each case replays a string of steps and
 * compares the number of runs.
 */
#include "presentation/screens/pane_dormancy.h"

#include <gtest/gtest.h>

#include <string>

namespace nimbral {
namespace {

TEST(PaneDormancyTest, HiddenPanesRecomputeOnlyWhenShownOrOnALanguageChange) {
    struct Case {
        const char *name;
        bool startActive;
        std::string steps; // c: change, h: hide, s: show, l: language
        int recomputes;
    };
    // In "hcshs" the change made while hidden runs once at the first show, which also clears it.
    // The second hide and show find nothing pending, so the total stays 1.
    const Case cases[] = {
        {"shown: every change", true, "ccc", 3},
        {"hidden: changes wait", false, "ccc", 0},
        {"hidden changes, then shown once", false, "cccs", 1},
        {"shown without a change in between", false, "s", 0},
        {"hidden then language", false, "cl", 1},
        {"language clears the pending change", false, "cls", 1},
        {"hide, change, show", true, "hcs", 1},
        {"shown twice after one change", true, "hcshs", 1},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        int runs = 0;
        PaneDormancy dormancy([&runs] { ++runs; }, c.startActive);
        for (char step : c.steps) {
            if (step == 'c') dormancy.changed();
            if (step == 'h') dormancy.setActive(false);
            if (step == 's') dormancy.setActive(true);
            if (step == 'l') dormancy.languageChanged();
        }
        EXPECT_EQ(runs, c.recomputes);
    }
}

} // namespace
} // namespace nimbral
