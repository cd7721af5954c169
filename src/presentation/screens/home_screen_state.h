#pragma once

#include <QObject>
#include <QPointer>
#include <QQuickItem>
#include <QtQmlIntegration>
#include <array>

namespace nimbral {

// The home screen's own view state: the two column widths, whether a tracked dialog or the sources menu
// is open, the count of user interactions with its tick for the stage, and the items that keyboard focus is
// handed between (the stage scope and the four search fields, registered by QML). Everything else the
// screen shows comes from the controller. UI thread only.
class HomeScreenState : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("The shell owns the home screen's state.")
    Q_PROPERTY(double sidebarWidth READ sidebarWidth NOTIFY columnWidthsChanged)
    Q_PROPERTY(double channelListWidth READ channelListWidth NOTIFY columnWidthsChanged)
    Q_PROPERTY(bool isTrackedDialogOpen READ isTrackedDialogOpen NOTIFY trackedDialogOpenChanged)
    Q_PROPERTY(qint64 interactionCount READ interactionCount NOTIFY interactionCountChanged)
    Q_PROPERTY(qint64 interactionTick READ interactionTick NOTIFY interactionTickChanged)

public:
    enum SearchField { LiveSearch, MoviesSearch, SeriesSearch, TvGuideSearch };
    Q_ENUM(SearchField)

    explicit HomeScreenState(QObject *parent = nullptr);

    double sidebarWidth() const { return m_sidebarWidth; }
    double channelListWidth() const { return m_channelListWidth; }
    bool isTrackedDialogOpen() const { return m_isTrackedDialogOpen; }
    qint64 interactionCount() const { return m_interactionCount; }
    qint64 interactionTick() const { return m_interactionTick; }
    // The widths the handles chose; the layout clamps them to the window.
    void setColumnWidths(double sidebar, double channelList);

    // One user interaction: the count and the tick move by one. Nothing after disposal.
    Q_INVOKABLE void recordUserInteraction();
    // A tracked dialog or the sources menu opens: the flag goes on and the count and tick move, also after
    // disposal, since the opener has already committed to showing it.
    Q_INVOKABLE void overlayOpened();
    // It closed: the flag goes off and the count and tick move. Nothing after disposal.
    Q_INVOKABLE void overlayClosed();
    // Hands keyboard focus to the stage scope itself; a focused text or search field gives it up first.
    // Nothing after disposal or before the stage scope is registered.
    Q_INVOKABLE void requestStageFocus();

    Q_INVOKABLE void registerStageScope(QQuickItem *scope);
    Q_INVOKABLE void registerSearchField(nimbral::HomeScreenState::SearchField field, QQuickItem *item);
    QQuickItem *stageScope() const { return m_stageScope; }
    // Gives keyboard focus to a registered search field; nothing after disposal or before it registers.
    void focusSearchField(SearchField field);

    // One of the registered search fields holds the active focus or contains it.
    bool isAnySearchFieldFocused() const;

    // The screen is gone, which its stage scope's destruction also tells: registrations are dropped and the
    // guarded operations stop changing anything.
    void dispose();
    bool isDisposed() const { return m_disposed; }

signals:
    void trackedDialogOpenChanged();
    void interactionCountChanged();
    void interactionTickChanged();
    void columnWidthsChanged();

private:
    void _advanceInteraction();
    void _setTrackedDialogOpen(bool open);

    double m_sidebarWidth = 240.0;
    double m_channelListWidth = 350.0;
    bool m_isTrackedDialogOpen = false;
    qint64 m_interactionCount = 0;
    qint64 m_interactionTick = 0;
    bool m_disposed = false;
    QPointer<QQuickItem> m_stageScope;
    std::array<QPointer<QQuickItem>, 4> m_searchFields;
};

} // namespace nimbral
