#pragma once

#include "core/time/clock.h"
#include "presentation/posted_recompute.h"
#include "presentation/widgets/guide/guide_build_values.h"
#include "presentation/widgets/guide/guide_geometry.h"
#include "presentation/widgets/guide/guide_rows_model.h"

#include <QObject>
#include <QString>
#include <QStringList>
#include <QtQmlIntegration>
#include <chrono>
#include <functional>
#include <memory>
#include <optional>

namespace nimbral {

class L10nBridge;
class PlaybackTimer;
class PlaybackTimerSource;
class PlayerController;

// The grid's frame: header texts, the day's axis and where now sits on it.
struct GuideFrame {
    Q_GADGET
    QML_VALUE_TYPE(guideFrame)
    Q_PROPERTY(bool compact MEMBER compact CONSTANT)
    Q_PROPERTY(bool hasChannels MEMBER hasChannels CONSTANT)
    Q_PROPERTY(bool today MEMBER today CONSTANT)
    Q_PROPERTY(double axisWidth MEMBER axisWidth CONSTANT)
    Q_PROPERTY(QStringList slotLabels MEMBER slotLabels CONSTANT)
    Q_PROPERTY(double nowX MEMBER nowX CONSTANT)
    Q_PROPERTY(double pillLeft MEMBER pillLeft CONSTANT)
    Q_PROPERTY(QString nowText MEMBER nowText CONSTANT)
    Q_PROPERTY(QString channelHeader MEMBER channelHeader CONSTANT)
    Q_PROPERTY(QString resizeToolTip MEMBER resizeToolTip CONSTANT)

public:
    bool compact = false;
    bool hasChannels = false;
    bool today = false;
    double axisWidth = 5760;
    QStringList slotLabels;
    double nowX = 0;
    double pillLeft = 0;
    QString nowText;
    QString channelHeader;
    QString resizeToolTip;

    bool operator==(const GuideFrame &) const = default;
};

// The TV guide pane's view model: the rows and frame of the grid, which rows it tells the controller are on
// screen (80 ms after the last change, only when they differ), and where the grid scrolls: to now on the
// first frame and on every jump request, then to the guide channel's row. Controller notifications cost
// one posted recompute while the guide is visible; hidden, it rests until shown or until the language
// changes. QML reports sizes and scroll positions and performs the scrolls it is asked for. UI thread only.
class GuideViewModel : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("The home screen builds the guide's view model.")
    Q_PROPERTY(nimbral::GuideRowsModel *rows READ rows CONSTANT)
    Q_PROPERTY(nimbral::GuideFrame frame READ frame NOTIFY frameChanged)
    Q_PROPERTY(double columnWidth READ columnWidth NOTIFY columnWidthChanged)
    Q_PROPERTY(double timelineViewport READ timelineViewport NOTIFY columnWidthChanged)

public:
    static constexpr auto kReportDebounce = std::chrono::milliseconds(80);
    static constexpr int kScrollDurationMs = 220;
    static constexpr const char *kDebounceTimerName = "guideVisibleRowsDebounce";

    // Where the rows on screen go; the controller's updateTvGuideVisibleChannels unless given.
    using VisibleRowsSink = std::function<void(const ChannelList &)>;

    // Everything given must outlive the view model.
    GuideViewModel(PlayerController &controller, L10nBridge &l10n, std::shared_ptr<const Clock> clock,
                   PlaybackTimerSource &timers, VisibleRowsSink reportVisibleRows = {}, QObject *parent = nullptr);
    ~GuideViewModel() override;

    GuideRowsModel *rows() { return &m_rows; }
    const GuideFrame &frame() const { return m_frame; }
    double columnWidth() const;
    double timelineViewport() const;
    // The values of the last recompute, for the guide's toolbar.
    const GuideBuildValues &buildValues() const { return m_values; }
    bool isVisible() const { return m_visible; }
    bool hasScrolledToNow() const { return m_hasScrolledToNow; }
    const std::optional<QString> &lastSignature() const { return m_signature; }

    // Layout facts and scroll positions from QML.
    Q_INVOKABLE void setPaneSize(double width, double height);
    // The grid's width at each of its layouts; the time header is attached from then on.
    Q_INVOKABLE void gridLaidOut(double width);
    Q_INVOKABLE void setHorizontalOffset(double offset);
    Q_INVOKABLE void setScrollMetrics(double contentY, double viewportHeight, bool laidOut);
    Q_INVOKABLE void dragColumnHandle(double dx);
    // The now line's x from the grid's left edge at this header offset; −1 while it is not drawn.
    Q_INVOKABLE double nowLineX(double offset) const;
    // The pane's first frame: the timeline goes to now at once and the rows are reported at once.
    Q_INVOKABLE void paneShown();
    Q_INVOKABLE void paneDestroyed();

    // The grid's clicks.
    Q_INVOKABLE void selectChannel(int row);
    Q_INVOKABLE void selectProgram(int row, int programIndex);
    Q_INVOKABLE void watchChannel(int row);
    // Switches to live TV on the channel; a failure is logged.
    void watch(ChannelPtr channel);
    // The guide search field's edits, and its clear buttons: the field empties, then the search.
    Q_INVOKABLE void searchEdited(const QString &text);
    Q_INVOKABLE void clearSearch();
    // What the field shows: the search text unless the field's own edits say otherwise.
    Q_INVOKABLE QString searchFieldText() const { return m_fieldText; }

    // Applies the controller's state now instead of at the posted turn.
    void recompute();
    bool isRecomputePending() const { return m_schedule.isPending(); }

signals:
    void frameChanged();
    void columnWidthChanged();
    // Recomputed values, for views that share them.
    void buildValuesChanged();
    // The time header must move to `offset`, over 220 ms with an ease-out cubic when animated.
    void scrollHeaderTo(double offset, bool animate);
    // The row list must move to `contentY` over 220 ms with an ease-out cubic.
    void scrollRowsTo(double contentY);
    // The search field must show this text, caret at its end.
    void searchTextAdopted(const QString &text);

private:
    void _onControllerChanged();
    bool _isGuideVisible() const;
    void _syncSearchText();
    void _scheduleReport(bool immediate);
    void _reportVisibleChannels();
    void _scrollToNow(bool animate);
    void _scrollToGuideChannelRow();
    void _scrollToNowAfterLayout();
    void _updateRowsInView();
    void _updateColumn();

    PlayerController &m_controller;
    L10nBridge &m_l10n;
    std::shared_ptr<const Clock> m_clock;
    std::unique_ptr<PlaybackTimer> m_debounce;
    VisibleRowsSink m_reportVisibleRows;
    GuideRowsModel m_rows;
    GuideGeometry::SlotLabelCache m_slotLabels;
    GuideBuildValues m_values;
    GuideFrame m_frame;
    QString m_fieldText;
    std::optional<QString> m_signature;
    int m_lastJumpRevision = 0;
    bool m_visible = false;
    bool m_mounted = false;
    bool m_headerAttached = false;
    bool m_hasScrolledToNow = false;
    bool m_scrollToNowPosted = false;
    double m_paneWidth = 0;
    double m_paneHeight = 0;
    double m_gridWidth = 0;
    double m_storedColumnWidth = GuideGeometry::kInitialColumnWidth;
    double m_columnWidth = GuideGeometry::kInitialColumnWidth;
    double m_timelineViewport = 900;
    double m_horizontalOffset = 0;
    double m_scrollY = 0;
    double m_viewportHeight = 0;
    bool m_rowsLaidOut = false;
    PostedRecompute m_schedule{*this, [this] { recompute(); }};
};

} // namespace nimbral
