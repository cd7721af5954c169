/*
 * Checks how an import phase becomes five step states, how those become the values handed to QML,
 * and how the QML stepper draws them. The plain tests call stepStates and importPhaseStepperValues
 * directly. The fixture passes the same kind of values into a loaded ImportPhaseStepper and finds
 * its delegates by object name. The steps run connecting, fetching, processing, saving, ready, and
 * checks by index rely on that order.
 */
#include "l10n/app_localizations_delegate.h"
#include "presentation/nimbral_qml_fixture.h"
#include "presentation/widgets/import/import_phase_stepper.h"
#include "support/qstring_print.h"
#include "support/run_task.h"

#include <QQmlProperty>
#include <cmath>
#include <gtest/gtest.h>

namespace nimbral {
namespace {

using S = ImportStepState;

// During a running import the states are a run of done steps, one active step, then pending ones:
// saving gives three done, one active, one pending. Ready has five done and no active step. Failed
// reads the same as idle, so the steps do not show how far a failed import came.
TEST(ImportPhaseStepperTest, EachPhaseGivesItsStepStates) {
    const struct {
        ImportPhase phase;
        std::array<S, 5> states;
    } cases[] = {
        {ImportPhase::idle, {S::pending, S::pending, S::pending, S::pending, S::pending}},
        {ImportPhase::failed, {S::pending, S::pending, S::pending, S::pending, S::pending}},
        {ImportPhase::connecting, {S::active, S::pending, S::pending, S::pending, S::pending}},
        {ImportPhase::fetchingContent, {S::done, S::active, S::pending, S::pending, S::pending}},
        {ImportPhase::processing, {S::done, S::done, S::active, S::pending, S::pending}},
        {ImportPhase::saving, {S::done, S::done, S::done, S::active, S::pending}},
        {ImportPhase::ready, {S::done, S::done, S::done, S::done, S::done}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(label(c.phase).toStdString());
        EXPECT_EQ(stepStates(c.phase), c.states);
    }
}

TEST(ImportPhaseStepperTest, ValuesCarryLabelsStatesAndTheDetailInTheTablesLanguage) {
    const auto english = lookupAppLocalizations(QLocale(QLocale::English));
    const QVariantMap values =
        importPhaseStepperValues(*english, ImportPhase::saving, "Connecting to Xtream server...");
    const QVariantList steps = values["steps"].toList();
    ASSERT_EQ(steps.size(), 5);
    EXPECT_EQ(steps[1].toMap()["label"].toString(), "Fetching Content");
    EXPECT_EQ(steps[3].toMap()["name"].toString(), "saving");
    EXPECT_EQ(steps[3].toMap()["state"].toString(), "active");
    EXPECT_EQ(steps[2].toMap()["state"].toString(), "done");
    EXPECT_EQ(values["detail"].toString(), "Connecting to Xtream server...");

    const auto arabic = lookupAppLocalizations(QLocale(QLocale::Arabic));
    const QVariantMap translated =
        importPhaseStepperValues(*arabic, ImportPhase::connecting, "Connecting to Xtream server...");
    EXPECT_EQ(translated["steps"].toList()[0].toMap()["label"].toString(), arabic->importPhaseConnecting());
    // The detail is a phrase the table knows, so the Arabic values must not pass the English text
    // through. The emptiness check is needed as well, because a blank text would also differ from
    // the English one.
    EXPECT_NE(translated["detail"].toString(), "Connecting to Xtream server...");
    EXPECT_FALSE(translated["detail"].toString().isEmpty());
    // A text the phrase table does not know stays as it came.
    EXPECT_EQ(importPhaseStepperValues(*arabic, ImportPhase::processing, "Parsed 120 of 400")["detail"],
              "Parsed 120 of 400");
}

class ImportPhaseStepperViewTest : public testing::NimbralQmlFixture {
protected:
    // The values are computed in C++ and enter the scene as required properties, so the view tests
    // cover the real map that importPhaseStepperValues builds and not a hand-written copy of its
    // keys.
    QQuickItem *show(ImportPhase phase, const QString &detail, bool compact) {
        const auto english = lookupAppLocalizations(QLocale(QLocale::English));
        return load(
            "import QtQuick\nimport Nimbral\n"
            "ImportPhaseStepper { width: 900; required property var stepperValues; "
            "required property bool stepperCompact; values: stepperValues; compact: stepperCompact }",
            QSize(900, 200),
            {{"stepperValues", importPhaseStepperValues(*english, phase, detail)}, {"stepperCompact", compact}});
    }
    // Repeater delegates are visual children only, which findChild does not reach.
    static QQuickItem *named(QQuickItem *from, const QString &name) {
        // The search is depth first and starts with the item itself. Every step uses the same
        // names for its spinner and icon, so callers pass the step to search from; from the root
        // the first step would always win.
        if (from->objectName() == name) return from;
        for (QQuickItem *child : from->childItems())
            if (QQuickItem *found = named(child, name)) return found;
        return nullptr;
    }
    QQuickItem *step(const char *name) {
        return named(view().rootObject(), QStringLiteral("import_phase_step_") + name);
    }
    // A spinner that is missing counts as not shown, and isVisible() is also false when an
    // ancestor is hidden.
    static bool visibleNamed(QQuickItem *step, const char *name) {
        QQuickItem *found = named(step, QString::fromLatin1(name));
        return found && found->isVisible();
    }
};

TEST_F(ImportPhaseStepperViewTest, SpinnerOnlyOnTheActiveStepAndDetailOnlyWhenGiven) {
    QQuickItem *root = show(ImportPhase::saving, "Saving library...", true);
    ASSERT_TRUE(root);
    for (const char *name : {"connecting", "processing", "saving", "ready"}) {
        ASSERT_TRUE(step(name)) << name;
        EXPECT_EQ(visibleNamed(step(name), "import_phase_spinner"), QString(name) == "saving") << name;
    }
    EXPECT_TRUE(item("import_phase_detail")->isVisible());
    // While saving, a finished step shows the check and a pending one its own icon. Once the phase
    // is ready, the last step turns to the check too.
    EXPECT_EQ(named(step("processing"), "import_phase_icon")->property("step").toString(), "check");
    EXPECT_EQ(named(step("ready"), "import_phase_icon")->property("step").toString(), "ready");
    // Kept as a number because the next show() loads another scene.
    const double withDetail = root->implicitHeight();

    QQuickItem *ready = show(ImportPhase::ready, "", false);
    ASSERT_TRUE(ready);
    EXPECT_FALSE(visibleNamed(step("ready"), "import_phase_spinner"));
    EXPECT_EQ(named(step("ready"), "import_phase_icon")->property("step").toString(), "check");
    EXPECT_FALSE(item("import_phase_detail")->isVisible());
    // Without a detail the stepper is the pills alone: one line of them at this width.
    EXPECT_LT(ready->implicitHeight(), withDetail);
    // Equality with one pill's height also proves that the hidden detail leaves no spacing behind.
    EXPECT_DOUBLE_EQ(ready->implicitHeight(), step("ready")->height());
}

// Each turn of a spinner redraws the whole window, so only a shown one turns, and in whole steps.
TEST_F(ImportPhaseStepperViewTest, OnlyTheShownSpinnerTurnsAndInWholeSteps) {
    QQuickItem *root = show(ImportPhase::processing, "Reading local M3U file...", false);
    ASSERT_TRUE(root);
    const auto turnOf = [](QQuickItem *spinner) { return spinner->findChild<QObject *>("stepped_turn"); };
    for (const char *name : {"connecting", "fetching", "processing", "saving", "ready"}) {
        SCOPED_TRACE(name);
        QQuickItem *spinner = named(step(name), "import_phase_spinner");
        ASSERT_TRUE(spinner && turnOf(spinner));
        EXPECT_EQ(turnOf(spinner)->property("running").toBool(), QString(name) == "processing");
    }
    QQuickItem *active = named(step("processing"), "import_phase_spinner");
    // Waiting for a non-zero angle comes first, since a spinner still at 0 would pass the
    // remainder check without having turned. An angle of 90 leaves 0, while 50 would leave 5.
    ASSERT_TRUE(testing::spinUntil([&] { return active->rotation() != 0; }));
    EXPECT_EQ(std::fmod(active->rotation(), 45.0), 0.0);

    // Hiding the root hides the spinner through its ancestors, and the turn must stop although the
    // step is still active.
    root->setVisible(false);
    EXPECT_FALSE(turnOf(active)->property("running").toBool());
}

} // namespace
} // namespace nimbral
