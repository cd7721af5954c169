/*
 * Loads the QML pane over a controller, its view models, a clock set to 14:30 and hand-fired
 * timers, then clicks, drags, types and measures items found by object name. The fixture's
 * loadPane builds that set. Tests change the controller, spin the event loop until the toolbar or
 * an item reflects the change, wait for a frame so that positions are laid out, and then act or
 * measure. Fields written directly on the controller reach the pane with the next changed().
 * Expected offsets come from 4 pixels a minute, rows of 70 and a channel column of 264.
 */
#include "core/async/run_detached.h"
#include "domain/models/epg_test_support.h"
#include "infrastructure/epg/xmltv_load_exception.h"
#include "l10n/app_localizations_delegate.h"
#include "presentation/nimbral_qml_fixture.h"
#include "presentation/text_ink.h"
#include "presentation/theme/l10n_bridge.h"
#include "presentation/theme/theme.h"
#include "presentation/widgets/controls/glyph_item.h"
#include "presentation/widgets/guide/guide_details_view_model.h"
#include "presentation/widgets/guide/guide_diagnostics_view_model.h"
#include "presentation/widgets/guide/guide_geometry.h"
#include "presentation/widgets/guide/guide_test_rows.h"
#include "presentation/widgets/guide/guide_toolbar_view_model.h"
#include "presentation/widgets/guide/guide_view_model.h"
#include "support/controller/controller_rig.h"
#include "support/controller/guide_fixtures.h"
#include "support/controller/playback_fixtures.h"
#include "support/controller/source_fixtures.h"
#include "support/event_loop_probe.h"
#include "support/manual_timer_source.h"
#include "support/qml/item_keys.h"
#include "support/qml/lit_entries.h"
#include "support/qstring_print.h"
#include "support/run_task.h"
#include "support/scoped_time_zone.h"

#include <QColor>
#include <QTest>
#include <QWheelEvent>
#include <functional>

namespace nimbral {
namespace {

using epg_test::local;
using testing::ControllerRig;
using testing::kDebounce;
using testing::ManualTimerSource;
using testing::PlayerControllerPeer;

// The pane inside a root mirrored as the window mirrors it.
const QByteArray kGuidePaneSnippet = R"(
import QtQuick
import Nimbral

Item {
    id: root
    required property GuideViewModel viewModel
    LayoutMirroring.enabled: L10n.isRtl
    LayoutMirroring.childrenInherit: true

    TvGuidePane {
        anchors.fill: parent
        viewModel: root.viewModel
    }
}
)";

// The pane with its toolbar, details and diagnostics panels, mirrored as the window mirrors it.
const QByteArray kPaneWithToolbarSnippet = R"(
import QtQuick
import Nimbral

TvGuidePane {
    required property GuideToolbarViewModel toolbar
    required property GuideDiagnosticsViewModel diagnostics
    required property GuideDetailsViewModel details
    LayoutMirroring.enabled: L10n.isRtl
    LayoutMirroring.childrenInherit: true
    toolbarModel: toolbar
    diagnosticsModel: diagnostics
    detailsModel: details
}
)";

// The nine languages of the UI.
const QLocale::Language kLanguages[] = {QLocale::English, QLocale::French,     QLocale::Spanish,
                                        QLocale::German,  QLocale::Turkish,    QLocale::Italian,
                                        QLocale::Dutch,   QLocale::Portuguese, QLocale::Arabic};

// Programmes of 12 minutes from 14:00, each drawn in the narrowest cell, ids "n1" …: the third airs at 14:30. The
// second has an Arabic title.
EpgProgramListPtr narrowProgrammes() {
    auto programs = std::make_shared<EpgProgramList>();
    for (int i = 0; i < 6; ++i) {
        EpgProgram::Fields fields;
        fields.id = QStringLiteral("n%1").arg(i + 1);
        fields.title = i == 1 ? QStringLiteral("\u0623\u062e\u0628\u0627\u0631 \u0627\u0644\u0645\u0633\u0627\u0621")
                              : QStringLiteral("Programme ") + fields.id;
        // The programmes follow one another without a gap, so i = 2 runs from 14:24 to 14:36 and
        // is the one on air at 14:30.
        fields.startUtc = local(2025, 6, 10, 14, 0) + std::chrono::minutes(12 * i);
        fields.endUtc = fields.startUtc + std::chrono::minutes(12);
        programs->emplace_back(fields);
    }
    return programs;
}

// The text inside an item that shows `value`, or null.
QQuickItem *textShowing(QQuickItem *from, const QString &value) {
    // The match is on the item's `value` property, so a text without one is passed over when a
    // non-empty value is sought. The search goes depth first and takes no notice of visibility; a
    // caller that cares checks isVisible() itself.
    if (from->inherits("QQuickText") && from->property("value").toString() == value) return from;
    for (QQuickItem *child : from->childItems())
        if (QQuickItem *found = textShowing(child, value)) return found;
    return nullptr;
}

// One pane with what stands behind it. A test that needs a language from the first layout, or
// toolbar hooks, sets them before loadPane. A failed ASSERT inside a helper leaves just that
// helper, so a caller that must stop as well wraps the call in ASSERT_NO_FATAL_FAILURE.
class TvGuidePaneTest : public testing::NimbralQmlFixture {
protected:
    // 100 channels "c0" … at 14:30; "c0" and "c1" have programmes of 30 minutes from 13:00, the rest none.
    void loadPane(QSize size = QSize(1280, 700), bool withToolbar = false) {
        // The playlist, section, clock and schedules are in place before the view model exists, so
        // the first frame already has rows, a current time and programmes to lay out.
        PlayerControllerPeer &controller = rig.build();
        controller.applyPlaylistDocument(testing::guideChannels(100), false);
        controller.selectSection(ContentSection::tvGuide);
        rig.clock->set(local(2025, 6, 10, 14, 30));
        const EpgProgramListPtr programs = testing::programsFrom(local(2025, 6, 10, 13, 0), 6);
        // The six programmes run to 16:00, and the fourth, index 3 with the id "p4", is on air at
        // 14:30. Later tests count on these positions.
        for (const char *id : {"c0", "c1"})
            controller.cachedSchedules[id] =
                testing::storedSchedule(QStringLiteral("k"), QString::fromLatin1(id), rig.clock->now(), programs);
        // The toolbar, diagnostics and details models are given this one by reference, so it is
        // built first and released last.
        m_viewModel = std::make_unique<GuideViewModel>(controller, services().l10n(), rig.clock, timers,
                                                       testing::recordReports(reports));
        m_toolbar = std::make_unique<GuideToolbarViewModel>(controller, *m_viewModel, services().l10n(), hooks);
        m_diagnostics = std::make_unique<GuideDiagnosticsViewModel>(controller, *m_viewModel);
        m_details = std::make_unique<GuideDetailsViewModel>(controller, *m_viewModel, services().l10n());
        QVariantMap properties{{"viewModel", QVariant::fromValue(m_viewModel.get())}};
        // The snippet with the toolbar declares these three as required properties and the plain
        // one does not declare them, so what is passed has to match the snippet that is loaded.
        if (withToolbar) {
            properties.insert("toolbar", QVariant::fromValue(m_toolbar.get()));
            properties.insert("diagnostics", QVariant::fromValue(m_diagnostics.get()));
            properties.insert("details", QVariant::fromValue(m_details.get()));
        }
        ASSERT_TRUE(load(withToolbar ? kPaneWithToolbarSnippet : kGuidePaneSnippet, size, properties));
        ASSERT_TRUE(waitForFrame());
        // The first report is waited for here, so a test starts with it in the list and can tell
        // the reports of its own scrolling from it.
        ASSERT_TRUE(testing::spinUntil([&] { return !reports.isEmpty(); }));
    }

    void TearDown() override {
        // Detached tasks end first, while what they use still exists. The base class's part comes
        // before the models are released, because the loaded items are bound to them, and the
        // models then go in the reverse of the order they were built in.
        testing::spinUntil([] { return async::runningDetachedTasks() == 0; });
        NimbralQmlFixture::TearDown();
        m_details.reset();
        m_diagnostics.reset();
        m_toolbar.reset();
        m_viewModel.reset();
    }

    QQuickItem *visual(const QString &objectName) { return findVisual(view().rootObject(), objectName); }
    // Walks the visual children, depth first, and returns the first match, hidden items included.
    // A null means there is no such item at the moment, as with a spinner that has not been
    // created yet, so callers test the pointer before they ask for visibility.
    static QQuickItem *findVisual(QQuickItem *from, const QString &objectName) {
        if (from->objectName() == objectName) return from;
        for (QQuickItem *child : from->childItems())
            if (QQuickItem *found = findVisual(child, objectName)) return found;
        return nullptr;
    }
    QPoint centreOf(QQuickItem *target) {
        return target->mapToScene(QPointF(target->width() / 2, target->height() / 2)).toPoint();
    }
    void click(const QString &objectName) {
        QQuickItem *target = visual(objectName);
        ASSERT_TRUE(target) << objectName.toStdString();
        // A real press and release go to the window at the item's centre, so whatever lies on top
        // there receives them. After a change of layout a test waits for a frame first; otherwise
        // the point may be the old one.
        QTest::mouseClick(&view(), Qt::LeftButton, Qt::NoModifier, centreOf(target));
    }
    void wheel(QPoint at, QPoint angleDelta) {
        // The empty pixel delta makes this a plain mouse wheel, for which an angle of 120 is one
        // notch.
        QWheelEvent event(at, view().mapToGlobal(at), QPoint(), angleDelta, Qt::NoButton, Qt::NoModifier,
                          Qt::NoScrollPhase, false);
        // Flickable drops a wheel event that is not later than the last one it saw.
        static ulong timestamp = 1'000'000;
        // The counter is static, so it goes on rising from call to call and from test to test
        // within one process.
        timestamp += 1000;
        event.setTimestamp(timestamp);
        QCoreApplication::sendEvent(&view(), &event);
    }
    double headerX() { return visual(QStringLiteral("tv_guide_time_header_scroll"))->property("contentX").toDouble(); }
    // The first visible glyph drawn inside an item, or null.
    static GlyphItem *glyphIn(QQuickItem *from) {
        // Hidden glyphs and those set to None are passed over, so a null means that no icon is
        // drawn inside the item. The item itself is not looked at, just what it contains.
        for (QQuickItem *child : from->childItems()) {
            auto *glyph = qobject_cast<GlyphItem *>(child);
            if (glyph && glyph->isVisible() && glyph->glyph() != GlyphItem::Glyph::None) return glyph;
            if (GlyphItem *inner = glyphIn(child)) return inner;
        }
        return nullptr;
    }
    // The toolbar's four groups sit in lines across the width: each line starts at one padding edge and, with
    // more than one group, ends at the other, its spare width shared out between the groups. Checked in the
    // pane's width in a 1280 window (beside the sidebar), at 1280 and at 1600.
    void expectToolbarGroupsSpread(bool mirrored) {
        for (const int width : {1035, 1280, 1600}) {
            SCOPED_TRACE(width);
            view().resize(width, 800);
            // The pane takes its new width in a later turn of the event loop, and measuring before
            // that would use the old one.
            ASSERT_TRUE(testing::spinUntil([&] {
                QQuickItem *pane = visual(QStringLiteral("dedicated_tv_guide_pane"));
                return pane && pane->width() == width;
            }));
            ASSERT_TRUE(waitForFrame());
            QQuickItem *toolbar = visual(QStringLiteral("tv_guide_toolbar_groups"))->parentItem();
            QQuickItem *groups = visual(QStringLiteral("tv_guide_toolbar_groups"));
            // The padding depends on compactness, so the groups have either width - 28 or width -
            // 40 to spread over.
            const double padding = isCompactGuidePane(width, 800) ? 14 : 20;
            ASSERT_EQ(groups->width(), width - 2 * padding);
            // Each group's box in the toolbar, in the order they are declared.
            QList<QRectF> boxes;
            for (QQuickItem *group : groups->childItems())
                if (group->isVisible())
                    boxes.append(group->mapRectToItem(toolbar, QRectF(0, 0, group->width(), group->height())));
            ASSERT_EQ(boxes.size(), 4);
            // Lines: boxes sharing their vertical centre.
            QList<QList<QRectF>> lines;
            // A box joins the last line when its centre lies within half a pixel of that line's
            // first box; otherwise it opens a new line. Looking at the last line is enough,
            // because the boxes come in reading order.
            for (const QRectF &box : boxes)
                if (!lines.isEmpty() && std::abs(lines.back().front().center().y() - box.center().y()) < 0.5)
                    lines.back().append(box);
                else
                    lines.append({box});
            // A negative value marks that no line came before, so the distance is first checked on
            // the second line.
            double previousBottom = -1;
            for (const QList<QRectF> &line : lines) {
                // Both measure from the edge where reading starts, so the assertions below serve
                // either direction. Mirrored at width 1280, a box whose right edge is at 1260
                // leads at 20.
                const auto leading = [&](const QRectF &box) { return mirrored ? width - box.right() : box.left(); };
                const auto trailing = [&](const QRectF &box) { return mirrored ? width - box.left() : box.right(); };
                EXPECT_NEAR(leading(line.front()), padding, 0.5) << "a line starts at the leading padding";
                if (line.size() > 1) {
                    EXPECT_NEAR(trailing(line.back()), width - padding, 0.5) << "and ends at the trailing one";
                    // The first gap is the yardstick for the others in the line. It must be at
                    // least 12, less half a pixel for rounding.
                    const double gap = leading(line[1]) - trailing(line[0]);
                    EXPECT_GE(gap, 12 - 0.5);
                    for (qsizetype i = 1; i < line.size(); ++i)
                        EXPECT_NEAR(leading(line[i]) - trailing(line[i - 1]), gap, 0.5) << "gaps are even";
                }
                // Groups in a line may differ in height, so the line reaches from the smallest top
                // to the largest bottom, and the 10 between lines is measured from those.
                double top = line.front().top();
                double bottom = line.front().bottom();
                for (const QRectF &box : line) {
                    top = std::min(top, box.top());
                    bottom = std::max(bottom, box.bottom());
                }
                if (previousBottom >= 0) {
                    EXPECT_NEAR(top - previousBottom, 10, 0.5) << "lines are 10 apart";
                }
                previousBottom = bottom;
            }
            if (width == 1600) {
                EXPECT_EQ(lines.size(), 1) << "all four groups fit on one line";
            }
        }
    }
    void setXmltvAddress() {
        // Stores the address as the saved secret of the default session source and sends no
        // signal, so the toolbar sees it after the caller's next change to the controller.
        rig.controller().m_secretsBySource.insertOrAssign(
            PlayerController::defaultSessionSourceId(),
            testing::savedSecret(
                testing::storedRecord(PlayerController::defaultSessionSourceId(), SavedSourceKind::m3uUrl),
                QStringLiteral("http://guide.test/epg.xml")));
    }
    QQuickItem *list() { return visual(QStringLiteral("tv_guide_channel_grid_list")); }
    // The pane with "c0" showing the narrow programmes and "c1" its half-hour ones, in `language`, once the
    // half-hour row airs with that language's badge.
    void showNarrowRowIn(QLocale::Language language) {
        PlayerControllerPeer &controller = rig.controller();
        services().l10n().setLocale(QLocale(language));
        // Callers loop over languages on one pane, so the schedule is swapped on the first call
        // and left alone afterwards; a list that begins with "n1" is already the narrow one.
        if (controller.cachedSchedules["c0"]->programs()->front().id() != QStringLiteral("n1")) {
            controller.cachedSchedules["c0"] = testing::storedSchedule(QStringLiteral("k"), QStringLiteral("c0"),
                                                                       rig.clock->now(), narrowProgrammes());
            emit controller.changed();
        }
        const QString badge = lookupAppLocalizations(QLocale(language))->tvGuideCellNowBadge();
        // The badge is looked for in the new language, because a cell that still shows the
        // previous one would let the caller measure an old layout. Both cells are needed: n3 shows
        // that the narrow schedule has arrived.
        ASSERT_TRUE(testing::spinUntil([&] {
            QQuickItem *airing = visual(QStringLiteral("tv_guide_cell_c1_p4"));
            return visual(QStringLiteral("tv_guide_cell_c0_n3")) && airing && textShowing(airing, badge);
        }));
        ASSERT_TRUE(waitForFrame());
    }

    // The models refer to the rig's controller and the timers, and the report sink writes into the
    // list, so these members are declared ahead of the models and outlive them.
    ControllerRig rig;
    ManualTimerSource timers;
    QList<QStringList> reports;
    std::unique_ptr<GuideViewModel> m_viewModel;
    std::unique_ptr<GuideToolbarViewModel> m_toolbar;
    std::unique_ptr<GuideDiagnosticsViewModel> m_diagnostics;
    std::unique_ptr<GuideDetailsViewModel> m_details;
    // Filled by a test before loadPane, which passes it to the toolbar's model.
    GuideToolbarViewModel::Hooks hooks;
};

TEST_F(TvGuidePaneTest, TheFirstFrameLandsOnNowAndScrollingReportsOnce) {
    loadPane();
    // 3480 − 0.28 × (1280 − 264).
    EXPECT_NEAR(headerX(), 3195.52, 0.01);
    ASSERT_EQ(reports.size(), 1);
    EXPECT_EQ(reports[0], testing::channelIds(0, 12)); // 660 high: ceil(660 / 70) + 2 below

    // Two moves inside one debounce period have to make one report. The last offset, 350, puts row
    // 5 first, and 5 + 10 + 2 = 17 is the last row.
    list()->setProperty("contentY", 200);
    list()->setProperty("contentY", 350);
    ASSERT_TRUE(timers.isActive(kDebounce));
    EXPECT_EQ(timers.interval(kDebounce), std::chrono::milliseconds(80));
    ASSERT_TRUE(timers.fire(kDebounce));
    ASSERT_EQ(reports.size(), 2);
    EXPECT_EQ(reports[1], testing::channelIds(5, 17));
    EXPECT_EQ(m_viewModel->lastSignature(), QStringLiteral("null:5_17:") + testing::channelIds(5, 17).join(u','));
}

TEST_F(TvGuidePaneTest, OnlyHorizontalMovementOverTheRowsMovesTheHeader) {
    loadPane();
    const QPoint overRows = centreOf(visual(QStringLiteral("tv_guide_row_c2")));
    const double before = headerX();

    wheel(overRows, QPoint(0, -120));
    EXPECT_TRUE(testing::spinUntil([&] { return list()->property("contentY").toDouble() > 0; }))
        << "the vertical wheel scrolls the rows";
    EXPECT_EQ(headerX(), before);

    // An angle of -120 sideways moves the header 120 further on, one pixel for each unit.
    wheel(overRows, QPoint(-120, 0));
    EXPECT_EQ(headerX(), before + 120);

    // Dragging the rows 30 to the right moves the header 30 to the left, and never below 0.
    auto dragRight = [&](int dx) {
        const QPoint from = centreOf(visual(QStringLiteral("tv_guide_row_c3")));
        // The moves come 5 pixels apart, six of them for a drag of 30, so the pane sees a gradual
        // drag. The header is expected to follow by the full 30, with nothing lost to a start
        // threshold.
        QTest::mousePress(&view(), Qt::LeftButton, Qt::NoModifier, from);
        for (int step = 1; step <= dx / 5; ++step)
            QTest::mouseMove(&view(), from + QPoint(5 * step, 0));
        QTest::mouseRelease(&view(), Qt::LeftButton, Qt::NoModifier, from + QPoint(dx, 0));
    };
    visual(QStringLiteral("tv_guide_time_header_scroll"))->setProperty("contentX", 100);
    dragRight(30);
    EXPECT_EQ(headerX(), 70);
    visual(QStringLiteral("tv_guide_time_header_scroll"))->setProperty("contentX", 10);
    // 10 - 30 would be -20; the header stops at 0.
    dragRight(30);
    EXPECT_EQ(headerX(), 0);
}

TEST_F(TvGuidePaneTest, EachClickCallsItsOperation) {
    loadPane();
    PlayerControllerPeer &controller = rig.controller();
    visual(QStringLiteral("tv_guide_time_header_scroll"))->setProperty("contentX", 0);
    ASSERT_TRUE(waitForFrame());

    // The guide channel is expected to follow a click on a channel cell, on the placeholder of a
    // row without programmes and on a programme, which in addition becomes the selected one.
    click(QStringLiteral("tv_guide_channel_cell_c1"));
    ASSERT_TRUE(controller.guideChannel());
    EXPECT_EQ(controller.guideChannel()->id(), "c1");

    click(QStringLiteral("tv_guide_row_placeholder_c4")); // no programmes
    EXPECT_EQ(controller.guideChannel()->id(), "c4");

    // Programmes from 13:00: the third starts at 14:00, x 3360; scroll it into view first.
    visual(QStringLiteral("tv_guide_time_header_scroll"))->setProperty("contentX", 3000);
    // A click goes to the item's place in the scene, so the header has to be moved and drawn
    // first. At 3000 the viewport of 1016 reaches to 4016, which holds the cell that starts at
    // 3360.
    ASSERT_TRUE(waitForFrame());
    const EpgProgramListPtr programs = controller.cachedSchedules["c0"]->programs();
    click(QStringLiteral("tv_guide_cell_c0_") + (*programs)[2].id());
    EXPECT_EQ(controller.guideChannel()->id(), "c0");
    ASSERT_TRUE(controller.selectedProgram());
    EXPECT_EQ(controller.selectedProgram()->id(), (*programs)[2].id());

    // Watch acts on its own row, c2, and not on the guide channel, which is c0 by now. The section
    // may change some turns of the loop after the click, so it is waited for.
    click(QStringLiteral("tv_guide_row_watch_c2"));
    ASSERT_TRUE(testing::spinUntil([&] { return controller.selectedSection() == ContentSection::liveTv; }));
    EXPECT_EQ(controller.currentSnapshot().activeChannel()->id(), "c2");
}

TEST_F(TvGuidePaneTest, ArabicKeepsTheGridLeftToRight) {
    // Set before the load, so the first layout is already the mirrored one.
    services().l10n().setLocale(QLocale(QLocale::Arabic));
    loadPane();
    QQuickItem *cell = visual(QStringLiteral("tv_guide_channel_cell_c0"));
    QQuickItem *header = visual(QStringLiteral("tv_guide_time_header_scroll"));
    ASSERT_TRUE(cell && header);
    // A mirrored grid would have its channel column at the right edge. The cell at 0 and the
    // header at 264 show that the grid keeps its direction although the pane around it is
    // mirrored.
    EXPECT_EQ(cell->mapToScene(QPointF(0, 0)).x(), 0);
    EXPECT_EQ(header->mapToScene(QPointF(0, 0)).x(), 264);
    EXPECT_EQ(m_viewModel->frame().resizeToolTip, "Drag to resize Channel column"); // English in every language
    EXPECT_NE(m_viewModel->frame().channelHeader, "CHANNEL");
}

TEST_F(TvGuidePaneTest, EveryTypedCharacterSearchesAndClearSearchEmptiesTheField) {
    loadPane(QSize(1280, 800), true);
    PlayerControllerPeer &controller = rig.controller();
    // The named item wraps the editor, and typing needs the focus in the inner one, which it
    // exposes as `input`.
    auto *input = qvariant_cast<QQuickItem *>(visual(QStringLiteral("tv_guide_search_field"))->property("input"));
    ASSERT_TRUE(input);
    input->forceActiveFocus();
    // The query is read right after the keystroke with no wait between, so a delay added to the
    // search would fail here.
    testing::typeInto(input, QStringLiteral("c"));
    EXPECT_EQ(controller.tvGuideSearchQuery(), "c");
    EXPECT_TRUE(input->hasActiveFocus()) << "the search keeps the field focused";
    testing::typeInto(input, QStringLiteral("4"));
    EXPECT_EQ(controller.tvGuideSearchQuery(), "c4");

    // The search matches nothing: the empty state offers to clear it.
    testing::typeInto(input, QStringLiteral("x"));
    // The button comes with the empty state, once the filtered rows have reached the pane, so it
    // is waited for and then drawn before the click.
    ASSERT_TRUE(testing::spinUntil([&] { return visual(QStringLiteral("tv_guide_empty_clear_search_button")); }));
    ASSERT_TRUE(waitForFrame());
    click(QStringLiteral("tv_guide_empty_clear_search_button"));
    EXPECT_EQ(controller.tvGuideSearchQuery(), "");
    // Clearing has to reach two places: the query in the controller and the text in the field,
    // which the user typed and which would otherwise stay behind.
    auto *field = visual(QStringLiteral("tv_guide_search_field"));
    EXPECT_EQ(field->property("text").toString(), "");
}

TEST_F(TvGuidePaneTest, MapAndXmltvOpenTheirDialogsAndADiagnosticsValueSelectsWithTheMouse) {
    QStringList opened;
    // Both hooks write into one list, so the comparison below shows which dialog was opened, for
    // which channel, in what order, and that neither was opened twice.
    hooks.openChannelMapping = [&](ChannelPtr channel) { opened << "map " + channel->id(); };
    hooks.openXmltvConfig = [&] { opened << QStringLiteral("xmltv"); };
    loadPane(QSize(1280, 800), true);
    PlayerControllerPeer &controller = rig.controller();
    // The map button goes with a guide channel and the panel with diagnostics that are enabled and
    // expanded, so these are set up before the wait for both.
    controller.setDiagnosticsEnabled(true);
    controller.selectTvGuideChannel(controller.playlist()->channels().front());
    controller.setEpgDiagnosticsExpanded();
    ASSERT_TRUE(testing::spinUntil([&] {
        QQuickItem *map = visual(QStringLiteral("tv_guide_map_channel_button"));
        return map && map->isVisible() && m_diagnostics->shown();
    }));
    ASSERT_TRUE(waitForFrame());
    click(QStringLiteral("tv_guide_map_channel_button"));
    click(QStringLiteral("tv_guide_xmltv_config_button"));
    EXPECT_EQ(opened, (QStringList{QStringLiteral("map c0"), QStringLiteral("xmltv")}));

    // A value is read-only text the mouse can select, to copy it into a report.
    const QVariantList fields = m_diagnostics->fields();
    ASSERT_FALSE(fields.isEmpty());
    // A field's key is also the object name of the item that shows its value.
    QQuickItem *value = visual(fields.front().toMap().value(QStringLiteral("key")).toString());
    ASSERT_TRUE(value);
    const QString text = value->property("text").toString();
    // The drag needs some letters to pass over, so a value that is too short stops the test before
    // the mouse is used.
    ASSERT_GT(text.size(), 4);
    const QPoint from = value->mapToScene(QPointF(1, value->height() / 2)).toPoint();
    const QPoint to = value->mapToScene(QPointF(value->width() - 1, value->height() / 2)).toPoint();
    // The press, a move halfway, a move to the end and the release are sent one by one, because
    // the selection grows with the moves in between. Both ends lie 1 inside the item, so the press
    // lands on it.
    QTest::mousePress(&view(), Qt::LeftButton, Qt::NoModifier, from);
    QTest::mouseMove(&view(), (from + to) / 2);
    QTest::mouseMove(&view(), to);
    QTest::mouseRelease(&view(), Qt::LeftButton, Qt::NoModifier, to);
    EXPECT_FALSE(value->property("selectedText").toString().isEmpty());
    EXPECT_EQ(value->property("text").toString(), text) << "selecting never edits the value";
}

// The toolbar's buttons carry their state in their glyph and, for the diagnostics toggle, in its outline and
// fill; the toggle opens and closes the diagnostics.
TEST_F(TvGuidePaneTest, TheToolbarButtonsShowTheirStateAndTheToggleOpensAndClosesDiagnostics) {
    loadPane(QSize(1280, 800), true);
    PlayerControllerPeer &controller = rig.controller();
    controller.setDiagnosticsEnabled(true);
    controller.selectTvGuideChannel(controller.playlist()->channels().front());
    ASSERT_TRUE(testing::spinUntil([&] {
        QQuickItem *toggle = visual(QStringLiteral("tv_guide_diagnostics_toggle_button"));
        return toggle && toggle->isVisible();
    }));
    // The first glyph drawn inside a button.
    const auto glyphOf = [&](const QString &button) {
        QQuickItem *glyph = nullptr;
        // A std::function, because a lambda held in `auto` could not call itself by name. The walk
        // stops once glyph is set; otherwise a later sibling would replace the first one found.
        std::function<void(QQuickItem *)> find = [&](QQuickItem *from) {
            for (QQuickItem *child : from->childItems()) {
                if (glyph) return;
                auto *candidate = qobject_cast<GlyphItem *>(child);
                if (candidate && candidate->isVisible() && candidate->glyph() != GlyphItem::Glyph::None)
                    glyph = candidate;
                else
                    find(child);
            }
        };
        find(visual(button));
        return glyph;
    };
    // A missing glyph gives an empty string, so the comparison fails with a readable message
    // instead of following a null.
    const auto glyphColour = [&](const QString &button) {
        QQuickItem *glyph = glyphOf(button);
        return glyph ? glyph->property("color").value<QColor>().name(QColor::HexArgb) : QString();
    };
    const auto toggleBackground = [&] {
        return visual(QStringLiteral("tv_guide_diagnostics_toggle_button"))
            ->property("background")
            .value<QQuickItem *>();
    };
    const QString accent = Theme::accent().name(QColor::HexArgb);
    const QString secondary = Theme::secondaryText().name(QColor::HexArgb);

    // Takes the three states separately, so a failure names the button that is wrong. The toggle
    // is checked in its glyph, its outline and its fill, and the fill both ways: tinted when
    // expanded, not tinted otherwise.
    const auto expectLook = [&](const char *state, bool mapped, bool xmltv, bool expanded) {
        SCOPED_TRACE(state);
        ASSERT_TRUE(waitForFrame());
        EXPECT_EQ(glyphColour(QStringLiteral("tv_guide_map_channel_button")), mapped ? accent : secondary);
        EXPECT_EQ(glyphColour(QStringLiteral("tv_guide_xmltv_config_button")), xmltv ? accent : secondary);
        EXPECT_EQ(glyphColour(QStringLiteral("tv_guide_diagnostics_toggle_button")), expanded ? accent : secondary);
        QQuickItem *background = toggleBackground();
        ASSERT_TRUE(background);
        EXPECT_EQ(
            background->property("border").value<QObject *>()->property("color").value<QColor>().name(QColor::HexArgb),
            expanded ? accent : Theme::hairline().name(QColor::HexArgb));
        EXPECT_EQ(background->property("color").value<QColor>() == Theme::accentTinted(), expanded);
    };
    expectLook("plain", false, false, false);
    EXPECT_NE(glyphOf(QStringLiteral("tv_guide_refresh_button")), nullptr);

    click(QStringLiteral("tv_guide_diagnostics_toggle_button"));
    ASSERT_TRUE(controller.isEpgDiagnosticsExpanded());
    // The mapping and the secret are written without a signal, and the one changed() after them
    // lets the toolbar take up both; the wait asks for the two together.
    controller.m_manualEpgMappings.insertOrAssign(QStringLiteral("c0"), QStringLiteral("guide.c0"));
    controller.m_secretsBySource.insertOrAssign(
        PlayerController::defaultSessionSourceId(),
        testing::savedSecret(testing::storedRecord(PlayerController::defaultSessionSourceId(), SavedSourceKind::m3uUrl),
                             QStringLiteral("http://guide.test/epg.xml")));
    emit controller.changed();
    ASSERT_TRUE(testing::spinUntil([&] { return m_toolbar->state().mapped && m_toolbar->state().xmltvActive; }));
    expectLook("mapped, XMLTV set, diagnostics open", true, true, true);

    // The same button is clicked a second time, so the first click must have left it enabled and
    // in place.
    click(QStringLiteral("tv_guide_diagnostics_toggle_button"));
    EXPECT_FALSE(controller.isEpgDiagnosticsExpanded());

    // A refresh in flight: the button is disabled and a spinner stands where its glyph was.
    controller.m_isLoadingEpg = true;
    // The flag is set by hand and no load is running, so the refreshing state holds for as long as
    // the checks need it.
    emit controller.changed();
    ASSERT_TRUE(testing::spinUntil([&] { return m_toolbar->state().refreshing; }));
    ASSERT_TRUE(waitForFrame());
    QQuickItem *refresh = visual(QStringLiteral("tv_guide_refresh_button"));
    EXPECT_FALSE(refresh->isEnabled());
    EXPECT_TRUE(visual(QStringLiteral("tv_guide_refresh_spinner"))->isVisible());
    // Hidden and empty glyphs are skipped by the search, so a null shows that the icon is gone and
    // not merely covered.
    EXPECT_EQ(glyphOf(QStringLiteral("tv_guide_refresh_button")), nullptr) << "no glyph beside the spinner";
}

TEST_F(TvGuidePaneTest, TheToolbarGroupsSpreadAcrossTheWidth) {
    loadPane(QSize(1280, 800), true);
    expectToolbarGroupsSpread(false);
}

TEST_F(TvGuidePaneTest, TheToolbarGroupsSpreadAcrossTheWidthMirroredInArabic) {
    // The language is set before the load, and the argument true makes the helper measure from the
    // right edge.
    services().l10n().setLocale(QLocale(QLocale::Arabic));
    loadPane(QSize(1280, 800), true);
    expectToolbarGroupsSpread(true);
}

// Each control draws its own glyph, in its state's colour where it has one.
TEST_F(TvGuidePaneTest, TheToolbarAndDetailsDrawTheirOwnGlyphs) {
    loadPane(QSize(1600, 800), true);
    PlayerControllerPeer &controller = rig.controller();
    controller.setDiagnosticsEnabled(true);
    const ChannelPtr c0 = controller.playlist()->channels().front();
    // The playing badge belongs to a guide channel that is also the one playing, so c0 is used for
    // both.
    controller.m_currentSnapshot = testing::snapshotOf(c0, PlaybackStatus::playing);
    controller.selectTvGuideChannel(c0);
    // A later programme than the airing one, so the details offer to show the airing one.
    controller.selectGuideProgram((*controller.cachedSchedules["c0"]->programs())[5]);
    // Index 5 starts at 15:30, well after the current 14:30. The conditions span the details and
    // the toolbar models, so they are waited for together before the glyphs are read.
    ASSERT_TRUE(testing::spinUntil([&] {
        return m_details->state().showAiringNow.size() > 0 && m_details->state().playingBadge.size() > 0 &&
               m_toolbar->state().showDiagnosticsToggle;
    }));
    ASSERT_TRUE(waitForFrame());

    // An empty colour switches the colour check off, as for the Now button, which has no state to
    // show.
    const QString none;
    const QString green = Theme::success().name(QColor::HexArgb);
    const QString secondary = Theme::secondaryText().name(QColor::HexArgb);
    struct Case {
        const char *control;
        GlyphItem::Glyph glyph;
        QString colour; // empty: not checked
    };
    const Case cases[] = {
        {"tv_guide_xmltv_config_button", GlyphItem::Glyph::Feed, secondary},
        {"tv_guide_diagnostics_toggle_button", GlyphItem::Glyph::Analytics, secondary},
        {"tv_guide_now_button", GlyphItem::Glyph::MyLocation, none},
        {"tv_guide_playing_channel_badge", GlyphItem::Glyph::Equalizer, green},
        {"tv_guide_show_airing_now_button", GlyphItem::Glyph::Bolt, green},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.control);
        QQuickItem *control = visual(QString::fromLatin1(c.control));
        ASSERT_TRUE(control && control->isVisible());
        GlyphItem *glyph = glyphIn(control);
        // A control without a drawn icon ends the test here, before the pointer is used for the
        // kind and the colour.
        ASSERT_TRUE(glyph);
        EXPECT_EQ(glyph->glyph(), c.glyph);
        if (!c.colour.isEmpty()) {
            EXPECT_EQ(glyph->color().name(QColor::HexArgb), c.colour);
        }
    }
    // "Show Airing Now" is green as a whole, its label too.
    EXPECT_EQ(visual(QStringLiteral("tv_guide_show_airing_now_button"))
                  ->property("labelColor")
                  .value<QColor>()
                  .name(QColor::HexArgb),
              green);
}

// The stale banner sits 7 inside its top with 8 between its icon and its text; the diagnostics header's Hide
// button shows a collapse icon, and the fields lie 24 apart across and 8 between lines.
TEST_F(TvGuidePaneTest, TheStaleBannerAndTheDiagnosticsKeepTheirSpacing) {
    loadPane(QSize(1280, 800), true);
    PlayerControllerPeer &controller = rig.controller();
    controller.setDiagnosticsEnabled(true);
    controller.selectTvGuideChannel(controller.playlist()->channels().front());
    controller.setEpgDiagnosticsExpanded();
    // Nothing is fetched: the flag brings up the banner by itself, and changed() carries it to the
    // pane.
    controller.m_isShowingStaleEpg = true;
    emit controller.changed();
    ASSERT_TRUE(testing::spinUntil([&] {
        QQuickItem *banner = visual(QStringLiteral("tv_guide_stale_banner"));
        return m_diagnostics->shown() && banner && banner->isVisible();
    }));
    ASSERT_TRUE(waitForFrame());

    QQuickItem *banner = visual(QStringLiteral("tv_guide_stale_banner"));
    GlyphItem *icon = glyphIn(banner);
    ASSERT_TRUE(icon);
    EXPECT_EQ(icon->glyph(), GlyphItem::Glyph::History);
    // The icon and the text are the two children of one parent, so the other child is the text.
    // The spacing runs from the icon's right edge to the text's left edge, both in the banner's
    // coordinates.
    const QList<QQuickItem *> beside = icon->parentItem()->childItems();
    ASSERT_EQ(beside.size(), 2);
    EXPECT_EQ(beside[1]->mapToItem(banner, QPointF()).x() - icon->mapToItem(banner, QPointF(icon->width(), 0)).x(), 8);
    // Starts at the banner's full height and comes down to the smallest y among its visible
    // children. Anything 1 high or less, such as a thin line, is left out, since at the banner's
    // edge it would hide the padding.
    double top = banner->height();
    for (QQuickItem *child : banner->childItems())
        if (child->isVisible() && child->height() > 1) top = std::min(top, child->y());
    EXPECT_NEAR(top, 7, 0.5) << "the tallest of its contents starts 7 down";

    // Each field's box in the scene, in order, grouped into lines by their tops.
    QList<QList<QRectF>> lines;
    for (const QVariant &field : m_diagnostics->fields()) {
        QQuickItem *value = visual(field.toMap().value(QStringLiteral("key")).toString());
        ASSERT_TRUE(value);
        // Spacing is measured between the items that hold the values and not between the values
        // themselves, whose widths may differ with their text.
        QQuickItem *box = value->parentItem();
        const QRectF rect = box->mapRectToScene(QRectF(0, 0, box->width(), box->height()));
        // The tops have to be exactly equal. A field that sits a fraction lower would open a line
        // of its own and fail the count below.
        if (!lines.isEmpty() && lines.back().front().top() == rect.top())
            lines.back().append(rect);
        else
            lines.append({rect});
    }
    ASSERT_EQ(lines.size(), 4) << "two fields to a line at this width";
    double previousBottom = -1;
    for (const QList<QRectF> &line : lines) {
        ASSERT_EQ(line.size(), 2);
        EXPECT_EQ(line[1].left() - line[0].right(), 24);
        if (previousBottom >= 0) {
            EXPECT_EQ(line[0].top() - previousBottom, 8);
        }
        // The two boxes of a line can differ in height, so the next line is measured from the
        // lower bottom.
        previousBottom = std::max(line[0].bottom(), line[1].bottom());
    }

    QQuickItem *hide = visual(QStringLiteral("tv_guide_hide_diagnostics_button"));
    ASSERT_TRUE(hide);
    GlyphItem *collapse = glyphIn(hide);
    ASSERT_TRUE(collapse);
    EXPECT_EQ(collapse->glyph(), GlyphItem::Glyph::ChevronUp);
}

// A row without programmes shows a cyan spinner while its schedule loads, and the no-programme icon otherwise.
TEST_F(TvGuidePaneTest, ALoadingRowShowsASpinnerInItsPlaceholder) {
    loadPane();
    PlayerControllerPeer &controller = rig.controller();
    const QString spinnerName = QStringLiteral("tv_guide_row_spinner_c4");
    QQuickItem *placeholder = visual(QStringLiteral("tv_guide_row_placeholder_c4"));
    ASSERT_TRUE(placeholder && placeholder->isVisible());
    // Before a load the spinner item does not exist at all. After one it may be gone or just
    // hidden, which is why the last wait accepts either.
    EXPECT_EQ(visual(spinnerName), nullptr);
    GlyphItem *idle = glyphIn(placeholder);
    ASSERT_TRUE(idle);
    EXPECT_EQ(idle->glyph(), GlyphItem::Glyph::EventBusy);

    // An entry under "c4" marks the load of that row as running, without a guide channel and
    // without the m_isLoadingEpg flag.
    controller.m_visibleEpgInFlight.insertOrAssign(QStringLiteral("c4"), std::make_shared<OperationToken>(1));
    emit controller.changed();
    ASSERT_TRUE(testing::spinUntil([&] {
        QQuickItem *spinner = visual(spinnerName);
        return spinner && spinner->isVisible();
    }));
    ASSERT_TRUE(waitForFrame());
    QQuickItem *spinner = visual(spinnerName);
    EXPECT_TRUE(spinner->property("running").toBool());
    EXPECT_EQ(spinner->width(), 14);
    // The accent is read from the palette's dark role, which is where the pane sets the spinner's
    // colour.
    EXPECT_EQ(spinner->property("palette").value<QObject *>()->property("dark").value<QColor>(), Theme::accent());
    EXPECT_EQ(glyphIn(placeholder), nullptr) << "the spinner stands where the icon was";
    EXPECT_EQ(placeholder->property("visible").toBool(), true);

    // Taking the entry out ends the load without a schedule, so the row still has no programmes
    // and has to go back to the icon. The placeholder found at the start is used again: the row
    // keeps that item and changes what is inside it.
    controller.m_visibleEpgInFlight.erase(QStringLiteral("c4"));
    emit controller.changed();
    ASSERT_TRUE(testing::spinUntil([&] { return !visual(spinnerName) || !visual(spinnerName)->isVisible(); }));
    ASSERT_TRUE(waitForFrame());
    ASSERT_TRUE(glyphIn(placeholder));
    EXPECT_EQ(glyphIn(placeholder)->glyph(), GlyphItem::Glyph::EventBusy);
}

// The day buttons, the date menu and Now change the guide's date; Now also brings back the airing programme
// and scrolls the time header to the current time.
TEST_F(TvGuidePaneTest, TheDayButtonsTheDateMenuAndNowMoveTheGuide) {
    loadPane(QSize(1280, 800), true);
    PlayerControllerPeer &controller = rig.controller();
    // Programmes from 13:00 today to 15:00 the day after tomorrow: three dates.
    const EpgProgramListPtr programs = testing::programsFrom(local(2025, 6, 10, 13, 0), 100);
    // 100 half hours make 50 hours. The dates come from the guide channel's schedule, so c0 gets
    // the long list and is then selected.
    controller.cachedSchedules["c0"] =
        testing::storedSchedule(QStringLiteral("k"), QStringLiteral("c0"), rig.clock->now(), programs);
    controller.selectTvGuideChannel(controller.playlist()->channels().front());
    ASSERT_TRUE(testing::spinUntil([&] { return m_toolbar->state().dates.size() == 3; }));
    ASSERT_TRUE(waitForFrame());
    // The day of the month is enough to tell the three dates apart: 10, 11 and 12.
    const auto selectedDay = [&] { return controller.selectedTvGuideDate().fields().day; };
    const auto enabled = [&](const char *name) { return visual(QString::fromLatin1(name))->isEnabled(); };
    ASSERT_EQ(selectedDay(), 10);
    EXPECT_FALSE(enabled("tv_guide_prev_day_button"));

    click(QStringLiteral("tv_guide_next_day_button"));
    EXPECT_EQ(selectedDay(), 11);
    // The controller changes its date within the click, but the buttons follow with the toolbar's
    // own update. A click sent to a button that is still disabled would be lost.
    ASSERT_TRUE(testing::spinUntil([&] { return enabled("tv_guide_prev_day_button"); }));
    EXPECT_TRUE(m_toolbar->state().dateLabel.startsWith(QStringLiteral("Tomorrow")));
    ASSERT_TRUE(waitForFrame());
    click(QStringLiteral("tv_guide_next_day_button"));
    EXPECT_EQ(selectedDay(), 12);
    // The 12th is the last day with programmes, so the button for the next day has to be disabled
    // there.
    ASSERT_TRUE(testing::spinUntil([&] { return !enabled("tv_guide_next_day_button"); }));
    ASSERT_TRUE(waitForFrame());
    click(QStringLiteral("tv_guide_prev_day_button"));
    EXPECT_EQ(selectedDay(), 11);
    ASSERT_TRUE(testing::spinUntil([&] { return enabled("tv_guide_next_day_button"); }));

    // The menu lists the three dates, the selected one marked; a choice selects its date and closes it.
    ASSERT_TRUE(waitForFrame());
    click(QStringLiteral("tv_guide_date_selector_button"));
    ASSERT_TRUE(testing::spinUntil([&] {
        // The rows of the menu are found with visualItem, as visual() walks down from the loaded
        // root item alone. The last row having a height shows that the list has been laid out.
        QQuickItem *last = visualItem(QStringLiteral("tv_guide_date_menu_item_2"));
        return last && last->isVisible() && last->height() > 0;
    }));
    ASSERT_TRUE(waitForFrame());
    for (int i = 0; i < 3; ++i) {
        SCOPED_TRACE(i);
        QQuickItem *item = visualItem(QStringLiteral("tv_guide_date_menu_item_%1").arg(i));
        ASSERT_TRUE(item);
        EXPECT_EQ(item->height(), 48);
        GlyphItem *glyph = glyphIn(item);
        ASSERT_TRUE(glyph);
        // The 11th is selected at this point, and it is entry 1 of the three.
        EXPECT_EQ(glyph->glyph(), i == 1 ? GlyphItem::Glyph::RadioChecked : GlyphItem::Glyph::Calendar);
    }
    QQuickItem *last = visualItem(QStringLiteral("tv_guide_date_menu_item_2"));
    QTest::mouseClick(&view(), Qt::LeftButton, Qt::NoModifier, centreOf(last));
    EXPECT_EQ(selectedDay(), 12);
    ASSERT_TRUE(testing::spinUntil([&] {
        QQuickItem *item = visualItem(QStringLiteral("tv_guide_date_menu_item_2"));
        return !item || !item->isVisible();
    })) << "the menu closes";

    // Now: today again, the airing programme (14:30, the fourth) chosen and the header back at now.
    controller.selectGuideProgram((*programs)[0]);
    // The programme and the header are both moved away first, so that what Now brings back can be
    // seen.
    visual(QStringLiteral("tv_guide_time_header_scroll"))->setProperty("contentX", 0);
    ASSERT_TRUE(waitForFrame());
    click(QStringLiteral("tv_guide_now_button"));
    EXPECT_EQ(selectedDay(), 10);
    ASSERT_TRUE(controller.selectedProgram());
    EXPECT_EQ(controller.selectedProgram()->id(), (*programs)[3].id());
    // 3480 − 0.28 × (1280 − 264).
    EXPECT_TRUE(testing::spinUntil([&] { return std::abs(headerX() - 3195.52) < 0.01; })) << headerX();
}

// The date list opens with the shown date lit, whether the pointer or Space on its button opened it; the arrows
// move the light and stop at the ends, Enter chooses as a click does, Escape closes without a choice, and the
// focus is back on the button each time.
TEST_F(TvGuidePaneTest, TheDateListAnswersTheKeysHoweverItOpened) {
    loadPane(QSize(1280, 800), true);
    PlayerControllerPeer &controller = rig.controller();
    controller.cachedSchedules["c0"] =
        testing::storedSchedule(QStringLiteral("k"), QStringLiteral("c0"), rig.clock->now(),
                                testing::programsFrom(local(2025, 6, 10, 13, 0), 100));
    controller.selectTvGuideChannel(controller.playlist()->channels().front());
    // One step from today makes the middle date, entry 1, the selected one, which leaves the light
    // room to move in both directions.
    controller.selectNextTvGuideDate();
    ASSERT_TRUE(testing::spinUntil([&] { return m_toolbar->state().dates.size() == 3; }));
    ASSERT_TRUE(waitForFrame());
    const auto selectedDay = [&] { return controller.selectedTvGuideDate().fields().day; };
    ASSERT_EQ(selectedDay(), 11);
    QQuickItem *button = visual(QStringLiteral("tv_guide_date_selector_button"));
    ASSERT_TRUE(button);
    // The search starts at the window's content item, above the pane's root. It returns a list, so
    // a second lit entry would fail the comparison as well.
    const auto lit = [&] { return testing::litEntries(view().contentItem()); };
    const auto shownRow = [&] {
        QQuickItem *row = visualItem(QStringLiteral("tv_guide_date_menu_item_0"));
        return row && row->isVisible();
    };
    // Space goes to whatever has the focus, so opening by key relies on the button having got the
    // focus back from the previous close. The first opening is therefore the one by pointer.
    const auto open = [&](bool byPointer) {
        if (byPointer)
            click(QStringLiteral("tv_guide_date_selector_button"));
        else
            QTest::keyClick(&view(), Qt::Key_Space);
        return testing::spinUntil(shownRow);
    };
    const auto closedWithFocusOnButton = [&] {
        return testing::spinUntil([&] { return !shownRow(); }) && view().activeFocusItem() == button;
    };

    // The button starts without the focus, so the check after the first close cannot pass by what
    // was there beforehand.
    ASSERT_FALSE(button->hasActiveFocus());
    ASSERT_TRUE(open(true));
    EXPECT_EQ(lit(), QStringList{"tv_guide_date_menu_item_1"});
    QTest::keyClick(&view(), Qt::Key_Down);
    // Entry 1 is lit when the list opens, so the first Down reaches entry 2 and this one has
    // nowhere to go.
    QTest::keyClick(&view(), Qt::Key_Down);
    EXPECT_EQ(lit(), QStringList{"tv_guide_date_menu_item_2"}) << "the last date holds the light";
    QTest::keyClick(&view(), Qt::Key_Return);
    EXPECT_EQ(selectedDay(), 12);
    EXPECT_TRUE(closedWithFocusOnButton());
    // The controller has the new date at once, but the list is built from the toolbar's state,
    // which has to mark entry 2 before the list is opened again.
    ASSERT_TRUE(testing::spinUntil(
        [&] { return m_toolbar->state().dates[2].toMap().value(QStringLiteral("selected")).toBool(); }));

    ASSERT_TRUE(open(false));
    EXPECT_EQ(lit(), QStringList{"tv_guide_date_menu_item_2"});
    // Up moves the light to entry 1, so Escape has a move to discard, and the selected day must
    // still be the 12th.
    QTest::keyClick(&view(), Qt::Key_Up);
    QTest::keyClick(&view(), Qt::Key_Escape);
    EXPECT_TRUE(closedWithFocusOnButton());
    EXPECT_EQ(selectedDay(), 12);
    // The box around the button shows where the keyboard's focus is.
    QObject *ring = visual(QStringLiteral("tv_guide_date_selector_box"))->property("border").value<QObject *>();
    ASSERT_TRUE(ring);
    EXPECT_EQ(ring->property("color").value<QColor>(), Theme::accent());

    ASSERT_TRUE(open(false));
    // Two steps lead from entry 2 to entry 0, and the third tries to go past the end.
    for (int i = 0; i < 3; ++i)
        QTest::keyClick(&view(), Qt::Key_Up);
    EXPECT_EQ(lit(), QStringList{"tv_guide_date_menu_item_0"}) << "the first date holds the light";
    // The keypad's Enter is a different key from the Return used above and has to choose as well.
    QTest::keyClick(&view(), Qt::Key_Enter, Qt::KeypadModifier);
    EXPECT_EQ(selectedDay(), 10);
    EXPECT_TRUE(closedWithFocusOnButton());
}

// Refresh and the error banner's Retry reload the guide channel's schedule: a failed reload shows the
// banner, a good one clears it.
TEST_F(TvGuidePaneTest, RefreshAndRetryReloadTheSchedule) {
    loadPane(QSize(1280, 800), true);
    PlayerControllerPeer &controller = rig.controller();
    // The address is stored before the channel is selected, because storing it sends no signal and
    // the selection is the change after which the toolbar shows XMLTV as active.
    setXmltvAddress();
    controller.selectTvGuideChannel(controller.playlist()->channels().front());
    ASSERT_TRUE(testing::spinUntil([&] { return m_toolbar->state().xmltvActive; }));
    ASSERT_TRUE(waitForFrame());
    testing::CallScript &loader = rig.xmltv->script;
    // Drops what the set-up has recorded, so the calls and counts below begin with the click.
    loader.clearCalls();
    const QString load = QStringLiteral("loadFromUrlOrPath");

    // Holding keeps the load in flight, which leaves time to see the disabled button. The failure
    // set up next is what the load ends with once it is released.
    loader.hold(load);
    loader.failNext(load, std::make_exception_ptr(XmltvLoadException(QStringLiteral("XMLTV Load Failed"),
                                                                     QStringLiteral("The guide is unreachable."))));
    click(QStringLiteral("tv_guide_refresh_button"));
    EXPECT_EQ(loader.calls(), QStringList{"loadFromUrlOrPath(http://guide.test/epg.xml)"});
    ASSERT_TRUE(testing::spinUntil([&] { return m_toolbar->state().refreshing; }));
    ASSERT_TRUE(waitForFrame());
    EXPECT_FALSE(visual(QStringLiteral("tv_guide_refresh_button"))->isEnabled());
    loader.release(load);
    // The Retry button and the end of the refresh are waited for together, since the check that
    // Refresh is enabled again depends on the second.
    ASSERT_TRUE(testing::spinUntil([&] {
        QQuickItem *retry = visual(QStringLiteral("tv_guide_retry_button"));
        return retry && retry->isVisible() && !m_toolbar->state().refreshing;
    }));
    // The message is the exception's second argument, the detail, and not its title.
    EXPECT_EQ(controller.epgErrorMessage(), "The guide is unreachable.");
    EXPECT_TRUE(visual(QStringLiteral("tv_guide_refresh_button"))->isEnabled());

    // The feed is queued before the click, so the second load has something to return: six
    // programmes for c0 from 13:00.
    rig.xmltv->feeds.push(testing::xmltvFeed(rig.clock->now(), local(2025, 6, 10, 13, 0), {{"c0", 6}}));
    ASSERT_TRUE(waitForFrame());
    click(QStringLiteral("tv_guide_retry_button"));
    // The count goes on from the first click, so 2 means that Refresh and Retry made one load
    // apiece.
    EXPECT_EQ(loader.count(load), 2);
    ASSERT_TRUE(testing::spinUntil([&] { return m_toolbar->state().errorText.isEmpty(); }));
    // The controller's message is absent again, not an empty string.
    EXPECT_FALSE(controller.epgErrorMessage());
    ASSERT_TRUE(waitForFrame());
    EXPECT_FALSE(visual(QStringLiteral("tv_guide_error_banner"))->isVisible());
}

// The details panel's buttons: Show Airing Now brings the airing programme back and goes away; Watch plays
// the guide channel in the live TV section.
// A programme whose title and description are each a hundred thousand letters without a space shows in the
// details panel as far as the panel has room, without holding the window.
// The window's thread is held by its own work between two turns of its loop; the render thread's first
// compile of a software shader, which it may wait for, is not the view's doing.
TEST_F(TvGuidePaneTest, AProgrammeWithAHugeTitleAndDescriptionDoesNotHoldTheWindow) {
    loadPane(QSize(1280, 800), true);
    PlayerControllerPeer &controller = rig.controller();
    controller.selectTvGuideChannel(controller.playlist()->channels()[1]);
    ASSERT_TRUE(testing::spinUntil([&] {
        QQuickItem *title = visual(QStringLiteral("tv_guide_selected_program_title"));
        return title && title->isVisible();
    }));
    ASSERT_TRUE(waitForFrame());
    // A reference into c1's schedule, valid while that schedule stays cached. Its times are reused
    // below, so the huge programme runs from 14:30 to 15:00 and counts as airing.
    const EpgProgram &airing = (*controller.cachedSchedules["c1"]->programs())[3];
    EpgProgram::Fields fields;
    fields.id = QStringLiteral("huge");
    fields.title = QString(100'000, u't');
    fields.description = QString(100'000, u'd');
    fields.startUtc = airing.startUtc();
    fields.endUtc = airing.endUtc();

    // The two strings are filled before the probe starts, and the programme is moved into the
    // call, so building the test data does not count against the window.
    EpgProgram huge(fields);
    // Starts just ahead of the selection, so it covers the change of programme, the layout of the
    // texts and the frame that shows them.
    testing::EventLoopProbe probe;
    controller.selectGuideProgram(std::move(huge));
    // The first letters are enough to show that the new title has arrived, and the check does not
    // ask the item to hold the whole of it.
    ASSERT_TRUE(testing::spinUntil([&] {
        return visual(QStringLiteral("tv_guide_selected_program_title"))
            ->property("text")
            .toString()
            .startsWith(u"ttt");
    }));
    ASSERT_TRUE(waitForFrame());
    // The limit is on the longest single stretch and not on the sum, as a window that works in
    // short turns can still answer in between.
    EXPECT_LT(probe.busiestStretch(), std::chrono::milliseconds(100));
    for (const char *name : {"tv_guide_selected_program_title", "tv_guide_selected_program_description"}) {
        SCOPED_TRACE(name);
        // The cut shows that the texts really were laid out in the room they have, and that the
        // speed does not come from showing nothing.
        EXPECT_TRUE(visual(QString::fromLatin1(name))->property("truncated").toBool());
    }
}

TEST_F(TvGuidePaneTest, ShowAiringNowAndWatchActOnTheGuideChannel) {
    loadPane(QSize(1280, 800), true);
    PlayerControllerPeer &controller = rig.controller();
    controller.selectTvGuideChannel(controller.playlist()->channels()[1]);
    const EpgProgramListPtr programs = controller.cachedSchedules["c1"]->programs();
    // Index 5 starts at 15:30 and is not on air at 14:30, which is what brings up the button.
    controller.selectGuideProgram((*programs)[5]);
    ASSERT_TRUE(testing::spinUntil([&] {
        QQuickItem *button = visual(QStringLiteral("tv_guide_show_airing_now_button"));
        return button && button->isVisible();
    }));
    ASSERT_TRUE(waitForFrame());
    click(QStringLiteral("tv_guide_show_airing_now_button"));
    ASSERT_TRUE(controller.selectedProgram());
    EXPECT_EQ(controller.selectedProgram()->id(), (*programs)[3].id()) << "14:30, airing";
    // The button's item stays in the tree and is just hidden, so its visibility can be read
    // without a test for null.
    ASSERT_TRUE(
        testing::spinUntil([&] { return !visual(QStringLiteral("tv_guide_show_airing_now_button"))->isVisible(); }));

    ASSERT_TRUE(waitForFrame());
    click(QStringLiteral("tv_guide_watch_channel_button"));
    ASSERT_TRUE(testing::spinUntil([&] { return controller.selectedSection() == ContentSection::liveTv; }));
    ASSERT_TRUE(controller.currentSnapshot().activeChannel());
    EXPECT_EQ(controller.currentSnapshot().activeChannel()->id(), "c1");
}

// In every language the airing programme's title shows its first letters after the NOW badge, in a half-hour
// cell and in the narrowest cell the guide draws: the badge takes no more than its share of the line.
TEST_F(TvGuidePaneTest, AnAiringTitleShowsItsFirstLettersInEveryLanguage) {
    loadPane();
    for (const QLocale::Language language : kLanguages) {
        SCOPED_TRACE(QLocale::languageToString(language).toStdString());
        // A failed ASSERT in the helper returns from the helper alone; the wrapper ends the test
        // too, so nothing is measured on a pane in the wrong language.
        ASSERT_NO_FATAL_FAILURE(showNarrowRowIn(language));
        struct Case {
            const char *cell;
            const char *title;
            double width;
        };
        // A cell is drawn as wide as its slot less the gap, 120 - 2 = 118 for a half hour. The
        // programmes of 12 minutes get the minimum width instead of one in proportion to their
        // length.
        const Case cases[] = {
            {"tv_guide_cell_c0_n3", "Programme n3", GuideGeometry::kMinCellWidth - GuideGeometry::kCellGap},
            {"tv_guide_cell_c1_p4", "Programme p4", GuideGeometry::kSlotWidth - GuideGeometry::kCellGap},
        };
        for (const Case &c : cases) {
            SCOPED_TRACE(c.cell);
            QQuickItem *cell = visual(QString::fromLatin1(c.cell));
            ASSERT_TRUE(cell);
            // The width is asserted first, because in a wider cell the check of the title would
            // pass without testing the tight case.
            ASSERT_EQ(cell->width(), c.width);
            EXPECT_TRUE(testing::showsTitleStart(textShowing(cell, QString::fromLatin1(c.title)),
                                                 QString::fromLatin1(c.title), cell));
        }
        // Where the badge shows, it ends before the title starts.
        QQuickItem *cell = visual(QStringLiteral("tv_guide_cell_c1_p4"));
        QQuickItem *badge = textShowing(cell, lookupAppLocalizations(QLocale(language))->tvGuideCellNowBadge());
        QQuickItem *title = textShowing(cell, QStringLiteral("Programme p4"));
        ASSERT_TRUE(badge && title);
        EXPECT_TRUE(badge->isVisible()) << "a half-hour cell has room for the badge";
        // The label's parent is the badge's box, and its right edge has to stay left of the title
        // in the cell's coordinates. The same comparison serves Arabic, as the grid keeps running
        // from left to right.
        QQuickItem *box = badge->parentItem();
        EXPECT_LE(box->mapToItem(cell, QPointF(box->width(), 0)).x(), title->mapToItem(cell, QPointF()).x());
    }
}

// Across a row the titles stand on one line, whether a programme airs with its badge and progress bar or not,
// and whatever the script of the title: the badge's taller Arabic font moves nothing.
TEST_F(TvGuidePaneTest, TitlesLineUpAcrossARow) {
    loadPane();
    // Taken from the programme itself, so the test further down that leaves this title out still
    // works if its wording changes.
    const QString arabicTitle = narrowProgrammes()->at(1).title();
    for (const QLocale::Language language : {QLocale::English, QLocale::Arabic}) {
        SCOPED_TRACE(QLocale::languageToString(language).toStdString());
        ASSERT_NO_FATAL_FAILURE(showNarrowRowIn(language));
        struct Row {
            const char *channel;
            QStringList programmes; // the airing one first
        };
        // The first id of a row is on air at 14:30 and is what the others are measured against: n3
        // runs from 14:24 to 14:36, p4 from 14:30 to 15:00. n2 is the one with the Arabic title.
        const Row rows[] = {{"c0", {"n3", "n1", "n2", "n4"}}, {"c1", {"p4", "p2", "p3", "p5"}}};
        for (const Row &r : rows) {
            SCOPED_TRACE(r.channel);
            // Cells are named by channel and programme id, while the text search needs the title,
            // so the title is looked up in the cached schedule. A null comes back if the cell, the
            // programme or its text is not found.
            const auto titleOf = [&](const QString &id) -> QQuickItem * {
                QQuickItem *cell = visual(QStringLiteral("tv_guide_cell_%1_%2").arg(QLatin1String(r.channel), id));
                if (!cell) return nullptr;
                const EpgProgramListPtr programs =
                    rig.controller().cachedSchedules[QLatin1String(r.channel)]->programs();
                for (const EpgProgram &program : *programs)
                    if (program.id() == id) return textShowing(cell, program.title());
                return nullptr;
            };
            QQuickItem *airing = titleOf(r.programmes.front());
            ASSERT_TRUE(airing);
            QQuickItem *rowItem = visual(QStringLiteral("tv_guide_row_") + QLatin1String(r.channel));
            // The baseline is turned into the row's coordinates, because the titles sit in
            // different cells and their own y values cannot be compared.
            const auto baseline = [&](QQuickItem *text) {
                return text->mapToItem(rowItem, QPointF(0, text->property("baselineOffset").toDouble())).y();
            };
            // Measured in the drawn picture, so it catches a shift that the baseline property
            // would not show. The first number of the pair is the row where the ink starts.
            const std::pair<double, double> airingInk = testing::inkRowsOfItem(view(), airing);
            for (const QString &id : r.programmes.mid(1)) {
                SCOPED_TRACE(id.toStdString());
                QQuickItem *title = titleOf(id);
                ASSERT_TRUE(title);
                EXPECT_NEAR(baseline(title), baseline(airing), 1.0);
                // Arabic letters need not begin at the height of a capital P, so their ink is not
                // compared; the baseline has been checked by then.
                if (title->property("value").toString() == arabicTitle) continue;
                // The same capital starts both titles: their ink starts on the same row.
                EXPECT_NEAR(testing::inkRowsOfItem(view(), title).first, airingInk.first, 1.0);
            }
        }
    }
}

// In every language, in the pane beside the sidebar of a 1280 window, the selected channel's badges stay in their
// column: "selected", "playing" and the line naming another channel that plays end before the Watch button starts,
// on the mirrored side in Arabic.
TEST_F(TvGuidePaneTest, TheChannelBadgesKeepClearOfTheWatchButtonInEveryLanguage) {
    loadPane(QSize(1035, 800), true);
    PlayerControllerPeer &controller = rig.controller();
    const ChannelPtr c0 = controller.playlist()->channels()[0];
    // Another channel plays, under a name of an everyday length.
    const ChannelPtr c1 =
        testing::DocumentBuilder()
            .channel(QStringLiteral("c1"), QStringLiteral("News"), QStringLiteral("Euronews International HD"))
            .build()
            ->channels()
            .front();
    // The other channel comes from a playlist of its own, so its longer name does not enter the
    // pane's list. The shared pointer keeps the channel alive after that document is gone.
    struct Case {
        const char *badge;
        ChannelPtr playing;
    };
    // With c0 itself playing, the guide channel carries the "playing" badge; with c1 playing, it
    // carries the line that names another channel. The loops put both through the nine languages,
    // 18 rounds on one pane.
    const Case cases[] = {{"tv_guide_playing_channel_badge", c0}, {"tv_guide_other_playing_channel_indicator", c1}};
    for (const Case &c : cases)
        for (const QLocale::Language language : kLanguages) {
            SCOPED_TRACE(c.badge);
            SCOPED_TRACE(QLocale::languageToString(language).toStdString());
            // Set again in each round, because the pane is shared and still has the language, and
            // at the start of the second case the snapshot, of the round before.
            controller.m_currentSnapshot = testing::snapshotOf(c.playing, PlaybackStatus::playing);
            controller.selectTvGuideChannel(c0);
            services().l10n().setLocale(QLocale(language));
            emit controller.changed();
            ASSERT_TRUE(testing::spinUntil([&] {
                QQuickItem *badge = visual(QString::fromLatin1(c.badge));
                return badge && badge->isVisible();
            }));
            ASSERT_TRUE(waitForFrame());
            QQuickItem *button = visual(QStringLiteral("tv_guide_watch_channel_button"));
            ASSERT_TRUE(button && button->isVisible());
            // The badges and the button have different places in the item tree, so their boxes are
            // compared in the scene's coordinates.
            const QRectF buttonBox = button->mapRectToScene(QRectF(0, 0, button->width(), button->height()));
            for (const QString &name :
                 {QStringLiteral("tv_guide_selected_channel_badge"), QString::fromLatin1(c.badge)}) {
                QQuickItem *badge = visual(name);
                const QRectF box = badge->mapRectToScene(QRectF(0, 0, badge->width(), badge->height()));
                // Mirrored, the button stands on the left and the badges to its right, so the
                // comparison turns round. Edges that just touch are accepted in both directions.
                if (language == QLocale::Arabic) {
                    EXPECT_GE(box.left(), buttonBox.right()) << name.toStdString();
                } else {
                    EXPECT_LE(box.right(), buttonBox.left()) << name.toStdString();
                }
            }
        }
}

} // namespace
} // namespace nimbral
