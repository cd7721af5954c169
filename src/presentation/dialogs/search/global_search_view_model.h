#pragma once

#include "infrastructure/playback/playback_timer.h"
#include "presentation/dialogs/search/chunk_runner.h"
#include "presentation/dialogs/search/global_search_engine.h"
#include "presentation/dialogs/search/global_search_runner.h"
#include "presentation/dialogs/search/global_search_texts.h"
#include "presentation/dialogs/search/search_results_model.h"

#include <QMetaObject>
#include <QObject>
#include <QString>
#include <QVariantMap>
#include <QtQmlIntegration>
#include <chrono>
#include <functional>
#include <memory>

namespace nimbral {

class PlayerController;

// What activating a result hands to the opener, after the dialog has closed.
struct GlobalSearchCallbacks {
    std::function<void(ChannelPtr)> onPlayChannel;
    std::function<void(VodItemPtr)> onOpenMovie;
    std::function<void(VodItemPtr)> onPlayMovie;
    std::function<void(SeriesItemPtr)> onOpenSeries;
};

// The global search dialog: the query, the tab, the keyboard selection and the results of the engine, which
// runs on a worker. Opened and closed by its opener (open(), close()) or by the popup (Escape, the barrier).
// While open it follows the controller: a new document object recomputes the current query against it, a
// change of the busy flags only updates the status row. UI thread only.
class GlobalSearchViewModel : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("The opener builds the dialog's view model.")
    Q_PROPERTY(bool isOpen READ isOpen NOTIFY isOpenChanged)
    Q_PROPERTY(QString queryText READ queryText NOTIFY queryTextChanged)
    Q_PROPERTY(bool showClearButton READ showClearButton NOTIFY queryTextChanged)
    Q_PROPERTY(int filter READ filter NOTIFY filterChanged)
    Q_PROPERTY(int selectedIndex READ selectedIndex NOTIFY selectedIndexChanged)
    Q_PROPERTY(nimbral::SearchResultsModel *results READ results CONSTANT)
    Q_PROPERTY(int rowCount READ rowCount NOTIFY resultsChanged)
    Q_PROPERTY(QStringList tabCounts READ tabCounts NOTIFY resultsChanged)
    Q_PROPERTY(bool busy READ busy NOTIFY statusChanged)
    Q_PROPERTY(QString statusLine READ statusLine NOTIFY statusChanged)
    Q_PROPERTY(QString busyStatus READ busyStatus NOTIFY statusChanged)
    Q_PROPERTY(int emptyState READ emptyState NOTIFY emptyStateChanged)
    Q_PROPERTY(QString emptyText READ emptyText NOTIFY emptyStateChanged)
    Q_PROPERTY(QVariantMap texts READ texts NOTIFY textsChanged)

public:
    // In tab order; the visible list of each: all hits merged, then one kind each.
    enum Filter { All, LiveTv, Movies, Series };
    Q_ENUM(Filter)
    enum EmptyState { Syncing, NoMatches, Explore };
    Q_ENUM(EmptyState)

    static constexpr std::chrono::milliseconds kDebounce{80};
    // Catalogues up to this many items recompute on every keystroke.
    static constexpr std::int64_t kDebounceThreshold = 5000;
    static QString debounceTimerName() { return QStringLiteral("globalSearchDebounce"); }

    // The controller must outlive the view model. `worker` and `runChunks` run the recomputes (the thread
    // pool in production; inline or held in tests).
    GlobalSearchViewModel(PlayerController &controller, PlaybackTimerSource &timers, GlobalSearchCallbacks callbacks,
                          GlobalSearchRunner::Worker worker = GlobalSearchRunner::backgroundWorker(),
                          ChunkRunner runChunks = threadPoolChunkRunner(), QObject *parent = nullptr);
    ~GlobalSearchViewModel() override;

    bool isOpen() const { return m_isOpen; }
    const QString &queryText() const { return m_queryText; }
    bool showClearButton() const;
    int filter() const { return m_filter; }
    int selectedIndex() const { return m_selectedIndex; }
    SearchResultsModel *results() { return &m_model; }
    int rowCount() const { return m_model.rowCount(); }
    QStringList tabCounts() const;
    bool busy() const { return m_observedBusy; }
    const QString &statusLine() const { return m_statusLine; }
    const QString &busyStatus() const { return m_busyStatus; }
    int emptyState() const;
    QString emptyText() const;
    QVariantMap texts() const;
    const GlobalSearchTexts &currentTexts() const { return *m_texts; }
    // The cache the next recompute starts from.
    const GlobalSearchPrefixCache &prefixCache() const { return m_results.cache; }

    // Shows the browse lists of the current document at once. Does nothing while open.
    Q_INVOKABLE void open();
    // Cancels the pending keystroke and any running recompute and stops following the controller.
    Q_INVOKABLE void close();
    // The field's text after each edit.
    Q_INVOKABLE void setQuery(const QString &text);
    // The clear button: the browse lists at once, and the focus back in the field.
    Q_INVOKABLE void clearQuery();
    Q_INVOKABLE void selectFilter(int filter);
    // The pointer entered row `row`.
    Q_INVOKABLE void hoverRow(int row);
    Q_INVOKABLE void activateRow(int row);
    // The play button of a movie row.
    Q_INVOKABLE void playMovieAt(int row);
    // Starts completing the active server's catalogue; the dialog stays open.
    Q_INVOKABLE void syncServer();
    // A key-down or key-repeat on the panel; true when the dialog consumed it.
    Q_INVOKABLE bool handleKey(int key);

signals:
    void isOpenChanged();
    void queryTextChanged();
    void filterChanged();
    void selectedIndexChanged();
    void resultsChanged();
    void statusChanged();
    void emptyStateChanged();
    void textsChanged();
    // The query field should take the keyboard focus.
    void queryFocusRequested();

private:
    void _onSearchQueryChanged();
    void _recomputeMatches(const QString &query);
    void _applyResults(GlobalSearchResults results);
    void _showVisibleList();
    void _setSelectedIndex(int index);
    void _handleControllerChanged();
    void _updateStatus();
    void _updateLanguage();

    PlayerController &m_controller;
    GlobalSearchCallbacks m_callbacks;
    std::unique_ptr<PlaybackTimer> m_debounceTimer;
    GlobalSearchRunner m_runner;
    SearchResultsModel m_model;
    const GlobalSearchTexts *m_texts;

    bool m_isOpen = false;
    QString m_queryText;
    int m_filter = All;
    int m_selectedIndex = 0;
    GlobalSearchResults m_results;
    PlaylistDocumentPtr m_observedPlaylist;
    bool m_observedBusy = false;
    QString m_statusLine;
    QString m_busyStatus;
    bool m_shownBusy = false;
    bool m_controllerChangePosted = false;
    QMetaObject::Connection m_controllerListener;
};

} // namespace nimbral
