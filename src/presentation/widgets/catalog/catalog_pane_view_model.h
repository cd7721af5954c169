#pragma once

#include "application/continue_watching_rules.h"
#include "infrastructure/playback/playback_timer.h"
#include "presentation/posted_recompute.h"
#include "presentation/widgets/catalog/catalog_pane_memo.h"
#include "presentation/widgets/catalog/catalog_search_sync.h"
#include "presentation/widgets/catalog/grid_anchor.h"
#include "presentation/widgets/catalog/poster_card_look.h"
#include "presentation/widgets/catalog/poster_grid_model.h"
#include "presentation/widgets/catalog/poster_grid_rows_model.h"
#include "presentation/widgets/catalog/text_measurer.h"
#include "presentation/widgets/home/continue_watching_model.h"

#include <QCoro/QCoroTask>
#include <QObject>
#include <QQuickItem>
#include <QString>
#include <QStringList>
#include <QVariantMap>
#include <QtQmlIntegration>
#include <functional>
#include <optional>

namespace nimbral {

class HomeScreenState;
class L10nBridge;
class PlayerController;

// What the catalogue layer shows besides the grid's cards.
struct CatalogPaneTexts {
    Q_GADGET
    QML_VALUE_TYPE(catalogPaneTexts)
    Q_PROPERTY(QString searchHint MEMBER searchHint CONSTANT)
    Q_PROPERTY(QString shelfTitle MEMBER shelfTitle CONSTANT)
    Q_PROPERTY(QString sectionError MEMBER sectionError CONSTANT)
    Q_PROPERTY(bool busy MEMBER busy CONSTANT)
    Q_PROPERTY(bool canRefresh MEMBER canRefresh CONSTANT)
    Q_PROPERTY(bool isEmpty MEMBER isEmpty CONSTANT)
    Q_PROPERTY(bool shelfVisible MEMBER shelfVisible CONSTANT)
    Q_PROPERTY(QString title MEMBER title CONSTANT)
    Q_PROPERTY(QString counter MEMBER counter CONSTANT)
    Q_PROPERTY(QString clearSearchToolTip MEMBER clearSearchToolTip CONSTANT)
    Q_PROPERTY(QStringList sortEntries MEMBER sortEntries CONSTANT)
    Q_PROPERTY(int sortIndex MEMBER sortIndex CONSTANT)
    Q_PROPERTY(QVariantMap posterSizes MEMBER posterSizes CONSTANT)
    Q_PROPERTY(QString bannerText MEMBER bannerText CONSTANT)
    Q_PROPERTY(QString retryLabel MEMBER retryLabel CONSTANT)
    Q_PROPERTY(int emptyState MEMBER emptyState CONSTANT)
    Q_PROPERTY(QString emptyMessage MEMBER emptyMessage CONSTANT)
    Q_PROPERTY(QString emptySecondary MEMBER emptySecondary CONSTANT)
    Q_PROPERTY(QString emptyButton MEMBER emptyButton CONSTANT)

public:
    QString searchHint;
    QString shelfTitle;
    QString sectionError; // empty without one
    bool busy = false;
    bool canRefresh = false; // a source can be refreshed now
    bool isEmpty = true;     // no items: the empty state instead of the grid
    bool shelfVisible = false;
    QString title;
    QString counter;
    QString clearSearchToolTip;
    QStringList sortEntries;
    int sortIndex = 0;
    QVariantMap posterSizes; // the size selector's values
    QString bannerText;      // the section error while items show; empty otherwise
    QString retryLabel;      // empty while nothing can be refreshed
    int emptyState = 0;      // a CatalogPaneViewModel::EmptyState
    QString emptyMessage;
    QString emptySecondary;
    QString emptyButton;

    bool operator==(const CatalogPaneTexts &) const = default;
};

// The details layer: shown while an item is selected.
struct CatalogPaneDetails {
    Q_GADGET
    QML_VALUE_TYPE(catalogPaneDetails)
    Q_PROPERTY(bool shown MEMBER shown CONSTANT)
    Q_PROPERTY(QString itemId MEMBER itemId CONSTANT)
    Q_PROPERTY(QString title MEMBER title CONSTANT)
    Q_PROPERTY(QString fadeKey MEMBER fadeKey CONSTANT)
    Q_PROPERTY(QString backLabel MEMBER backLabel CONSTANT)

public:
    bool shown = false;
    QString itemId;
    QString title;
    QString fadeKey; // a new key starts the fade again
    QString backLabel;

    bool operator==(const CatalogPaneDetails &) const = default;
};

// The grid's geometry at its last layout.
struct CatalogGridLayout {
    Q_GADGET
    QML_VALUE_TYPE(catalogGridLayout)
    Q_PROPERTY(bool laidOut MEMBER laidOut CONSTANT)
    Q_PROPERTY(int columns MEMBER columns CONSTANT)
    Q_PROPERTY(double cellWidth MEMBER cellWidth CONSTANT)
    Q_PROPERTY(double cellHeight MEMBER cellHeight CONSTANT)
    Q_PROPERTY(double tileWidth MEMBER tileWidth CONSTANT)
    Q_PROPERTY(double tileHeight MEMBER tileHeight CONSTANT)
    Q_PROPERTY(double labelHeight MEMBER labelHeight CONSTANT)
    Q_PROPERTY(double rowGap MEMBER rowGap CONSTANT)
    Q_PROPERTY(double contentWidth MEMBER contentWidth CONSTANT)
    Q_PROPERTY(int rowHeight MEMBER rowHeight CONSTANT)
    Q_PROPERTY(double rowSpacing MEMBER rowSpacing CONSTANT)
    Q_PROPERTY(double laidOutWidth MEMBER laidOutWidth CONSTANT)
    Q_PROPERTY(int artworkCacheWidth MEMBER artworkCacheWidth CONSTANT)

public:
    bool laidOut = false;
    int columns = 1;
    double cellWidth = 0; // tile plus column gap: the last gap falls into the right padding
    double cellHeight = 0;
    double tileWidth = 0;
    double tileHeight = 0;
    double labelHeight = 0;
    double rowGap = 0;
    double contentWidth = 0; // the columns and the gaps between them
    // A list view places the rows it has not built yet by their average height rounded to whole pixels, so
    // a row is given the whole pixels of the stride and the spacing takes the fraction: row r then lies at
    // exactly r × stride.
    int rowHeight = 0;
    double rowSpacing = 0;
    double laidOutWidth = 0; // the width the grid last received
    int artworkCacheWidth = 300;

    bool operator==(const CatalogGridLayout &) const = default;
};

// A movies or series catalogue pane: the controller's filtered list as a poster grid with its marks, the
// search field kept in step with the section's search text, the grid's anchoring across relayouts, and the
// details layer while an item is selected. It keeps only view state. Its recompute is posted once per
// event-loop turn after the controller changes and skipped while the pane is hidden; the catalogue is
// rebuilt only when one of its memo keys changed, and not at all while details show. UI thread only.
class CatalogPaneViewModel : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("The home screen builds the catalogue panes' view models.")
    Q_PROPERTY(Kind kind READ kind CONSTANT)
    Q_PROPERTY(QString gridControlKey READ gridControlKey CONSTANT)
    Q_PROPERTY(nimbral::PosterGridModel *rows READ rows CONSTANT)
    Q_PROPERTY(nimbral::PosterGridRowsModel *gridRows READ gridRows CONSTANT)
    Q_PROPERTY(nimbral::ContinueWatchingModel *shelf READ shelf CONSTANT)
    Q_PROPERTY(nimbral::CatalogPaneTexts texts READ texts NOTIFY textsChanged)
    Q_PROPERTY(nimbral::CatalogPaneDetails details READ details NOTIFY detailsChanged)
    Q_PROPERTY(nimbral::CatalogGridLayout grid READ grid NOTIFY gridChanged)
    Q_PROPERTY(nimbral::PosterCardLook cardLook READ cardLook NOTIFY cardLookChanged)
    Q_PROPERTY(QString initialSearchText READ initialSearchText CONSTANT)
    Q_PROPERTY(bool paneActive READ paneActive WRITE setPaneActive NOTIFY paneActiveChanged)

public:
    enum class Kind { Movies, Series };
    Q_ENUM(Kind)
    // What shows in place of an empty grid; the order of CatalogHeader::EmptyState.
    enum class EmptyState { None, Loading, Search, Category, Source, Error };
    Q_ENUM(EmptyState)

    CatalogPaneViewModel(Kind kind, PlayerController &controller, HomeScreenState &homeState, L10nBridge &l10n,
                         PlaybackTimerSource &timers, QObject *parent = nullptr);
    ~CatalogPaneViewModel() override;

    // The name of the search report timer of each kind.
    static QString searchTimerName(Kind kind);

    Kind kind() const { return m_kind; }
    QString gridControlKey() const;
    PosterGridModel *rows() { return &m_rows; }
    // The grid's rows of cards, as many to a row as the grid has columns.
    PosterGridRowsModel *gridRows() { return &m_gridRows; }
    // The cards of the continue-watching shelf: `shelfEntries` as the shelf shows them.
    ContinueWatchingModel *shelf() { return &m_shelfCards; }
    const CatalogPaneTexts &texts() const { return m_texts; }
    const CatalogPaneDetails &details() const { return m_details; }
    const CatalogGridLayout &grid() const { return m_grid; }
    const PosterCardLook &cardLook() const { return m_cardLook; }
    // Measures the series pill's label; the theme's fonts until one is given.
    void setTextMeasurer(std::shared_ptr<const TextMeasurer> measurer);
    QString initialSearchText() const { return m_initialSearchText; }
    bool paneActive() const { return m_schedule.isActive(); }
    void setPaneActive(bool active);

    // The continue-watching shelf's entries while it shows (movies: all, series: episodes); empty otherwise.
    const ContinueWatchingListPtr &shelfEntries() const { return m_shelfEntries; }
    const CatalogPaneMemo::Keys &memoKeys() const { return m_keys; }
    const GridAnchor::State &anchorState() const { return m_anchor; }
    const CatalogSearchSync &search() const { return m_search; }

    // The stage takes keyboard focus, then the item's details open (movies) or the series is selected.
    Q_INVOKABLE void openRow(int row);
    // The stage takes keyboard focus, then the movie plays.
    Q_INVOKABLE void playRow(int row);
    Q_INVOKABLE void toggleFavoriteRow(int row);
    // The item an arrow key moves the focus to from the card of `item`, or -1.
    Q_INVOKABLE int neighbourCard(int item, int key, bool mirrored) const;
    // The grid row that shows `item`.
    Q_INVOKABLE int gridRowOf(int item) const;
    // A card's state as drawn, from its marks and whether it is hovered or focused.
    Q_INVOKABLE nimbral::PosterCardMarks cardMarks(bool isFavorite, bool lit, bool active, bool hasEpisodeBadge) const;
    Q_INVOKABLE void closeDetails();
    Q_INVOKABLE void retryDetails();
    Q_INVOKABLE void refresh();
    Q_INVOKABLE void setSortOrder(int index);
    Q_INVOKABLE void setPosterSize(const QString &sizeName);
    // The empty state's button: reset the search, show all movies, or refresh.
    Q_INVOKABLE void emptyStateAction();
    // The search field's width for the header's inner width.
    Q_INVOKABLE double searchFieldWidth(double headerInnerWidth) const;
    // The field's edits, Enter, its clear button and the empty state's reset.
    Q_INVOKABLE void searchEdited(const QString &text);
    Q_INVOKABLE void searchSubmitted(const QString &text);
    Q_INVOKABLE void clearSearch();
    Q_INVOKABLE void setSearchFocused(bool focused);
    Q_INVOKABLE void registerSearchField(QQuickItem *field);

    // The grid's area got a new size or text scale (or must be laid out again): records the geometry and
    // returns the offset (padding included) that keeps the anchor item's row at the top, or -1 to leave
    // the offset alone. `attached`: the grid is shown as a scroll view.
    Q_INVOKABLE double layoutGrid(double maxWidth, double maxHeight, double textScale, bool attached, double offset);
    // After the frame: where to jump so the target stays within the grid's real extent, or -1.
    Q_INVOKABLE double settleGrid(double target, double realMaxOffset, double currentOffset);

    // Applies the controller's state now instead of at the posted turn.
    void recompute();
    bool isRecomputePending() const { return m_schedule.isPending(); }

signals:
    void textsChanged();
    void detailsChanged();
    void gridChanged();
    void cardLookChanged();
    void paneActiveChanged();
    // The field must show this text, caret at its end.
    void searchTextAdopted(const QString &text);
    // Another source became active: the grid goes to its top.
    void gridResetToTop();
    // The poster size changed: the grid must be laid out again from its current offset.
    void relayoutRequested();
    // The shelf's entries or visibility changed.
    void shelfChanged();

private:
    bool _isMovies() const { return m_kind == Kind::Movies; }
    const void *_items() const;
    CatalogPaneMemo::Keys _readKeys() const;
    void _rebuildCatalogue();
    void _updateDetails();
    void _updateCardLook();
    PosterGridMarks _marks() const;
    void _focusStageThen(const std::function<QCoro::Task<>()> &start, const QString &what);

    Kind m_kind;
    PlayerController &m_controller;
    HomeScreenState &m_homeState;
    L10nBridge &m_l10n;
    PosterGridModel m_rows;
    PosterGridRowsModel m_gridRows{m_rows};
    CatalogSearchSync m_search;
    QString m_initialSearchText;
    CatalogPaneTexts m_texts;
    CatalogPaneDetails m_details;
    CatalogGridLayout m_grid;
    PosterCardLook m_cardLook;
    std::shared_ptr<const TextMeasurer> m_measurer;
    ContinueWatchingListPtr m_shelfEntries;
    ContinueWatchingModel m_shelfCards{m_controller};
    bool m_hasCatalogue = false;
    CatalogPaneMemo::Keys m_keys;
    GridAnchor::State m_anchor;
    // The geometry inputs of the last layout, so a new list can be recorded at once.
    struct LayoutInputs {
        double maxWidth = 0;
        double maxHeight = 0;
        double textScale = 1;
        bool attached = false;
    };
    std::optional<LayoutInputs> m_lastLayout;
    const void *m_laidOutItems = nullptr;
    PostedRecompute m_schedule{*this, [this] { recompute(); }};
};

} // namespace nimbral
