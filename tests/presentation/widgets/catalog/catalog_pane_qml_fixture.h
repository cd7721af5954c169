#pragma once

#include "core/async/run_detached.h"
#include "presentation/screens/home_screen_state.h"
#include "presentation/widgets/catalog/catalog_pane_view_model.h"
#include "presentation/widgets/details/movie_details_view_model.h"
#include "presentation/widgets/live/live_pane_qml_fixture.h"
#include "support/controller/controller_rig.h"
#include "support/controller/document_builder.h"
#include "support/run_task.h"

#include <QImage>
#include <QQuickItem>
#include <algorithm>
#include <functional>

namespace nimbral::testing {

// The movies pane in a window beside a focusable stand-in for the stage, which the home screen state knows
// as its stage; mirrored in a right-to-left language. With `withShelf` it holds its continue-watching shelf
// as the main window gives it one.
inline const QByteArray kMoviesPaneSnippet = R"(
import QtQuick
import Nimbral

Item {
    id: root
    required property CatalogPaneViewModel viewModel
    required property MovieDetailsViewModel detailsViewModel
    required property HomeScreenState homeState
    required property bool withShelf
    LayoutMirroring.enabled: L10n.isRtl
    LayoutMirroring.childrenInherit: true

    Component {
        id: shelf
        ContinueWatchingShelf {
            entries: root.viewModel.shelf
            title: root.viewModel.texts.shelfTitle
        }
    }

    FocusScope {
        id: stage
        objectName: "stage"
        width: 10
        height: 10
        Component.onCompleted: root.homeState.registerStageScope(stage)
    }
    MoviesPane {
        objectName: "pane"
        y: 10
        width: parent.width
        height: parent.height - 10
        viewModel: root.viewModel
        detailsViewModel: root.detailsViewModel
        continueWatchingShelf: root.withShelf ? shelf : null
    }
}
)";

// Movies "m0", "m1" … named "Film 0" … in Action, each from 2021 with a poster already decoded, so no
// poster is ever fetched (hence no more movies than the cache holds); "m0" is rated 7.3.
class CatalogPaneQmlFixture : public LivePaneQmlFixture {
protected:
    void TearDown() override {
        // An image response still on its way when the window goes is never freed: the posters arrive first.
        if (QQuickItem *root = view().rootObject()) spinUntil([root] { return !anyPosterLoading(root); });
        spinUntil([] { return async::runningDetachedTasks() == 0; });
        LivePaneQmlFixture::TearDown();
        m_viewModel.reset();
        m_details.reset();
    }

    static bool anyPosterLoading(QQuickItem *from) {
        if (from->objectName() == u"poster_card_artwork" && from->property("loading").toBool()) return true;
        // The details page's images too.
        if (isImageLoading(from)) return true;
        const QList<QQuickItem *> children = from->childItems();
        return std::any_of(children.cbegin(), children.cend(),
                           [](QQuickItem *child) { return anyPosterLoading(child); });
    }

    static QString posterAddress(int n) { return QStringLiteral("https://img.example/m%1.jpg").arg(n); }

    QQuickItem *loadPane(int movies, QSize size, const std::function<void(PlayerControllerPeer &)> &arrange = {}) {
        if (!buildPaneModels(movies, arrange)) return nullptr;
        return load(kMoviesPaneSnippet, size,
                    {{"viewModel", QVariant::fromValue(m_viewModel.get())},
                     {"detailsViewModel", QVariant::fromValue(m_details.get())},
                     {"homeState", QVariant::fromValue(&homeState)},
                     {"withShelf", withShelf}});
    }

    // The library and the pane's view models, for a window of the test's own.
    bool buildPaneModels(int movies, const std::function<void(PlayerControllerPeer &)> &arrange = {}) {
        if (movies > static_cast<int>(ArtworkCache::kMaxImages)) {
            ADD_FAILURE() << "more posters than the artwork cache holds";
            return false;
        }
        DocumentBuilder builder;
        for (int i = 0; i < movies; ++i) {
            VodItem::Fields fields;
            fields.id = QStringLiteral("m%1").arg(i);
            fields.number = i + 1;
            fields.name = QStringLiteral("Film %1").arg(i);
            fields.category = QStringLiteral("Action");
            fields.streamUrl = QStringLiteral("http://127.0.0.1:9/movie/m%1.mp4").arg(i);
            fields.posterUrl = posterAddress(i);
            if (i == 0) fields.rating = QStringLiteral("7.3");
            fields.releaseYear = QStringLiteral("2021");
            if (shapeMovie) shapeMovie(i, fields);
            builder.movieItem(std::make_shared<const VodItem>(std::move(fields)));
            QImage poster(30, 45, QImage::Format_RGB32);
            poster.fill(QColor::fromHsv(i % 360, 200, 200));
            artworkCache->insert(posterAddress(i), 300, poster);
        }
        PlayerControllerPeer &controller = rig.build();
        // The opened movie's hero poster is decoded too, before its page asks for it: nothing is fetched.
        QObject::connect(&controller, &PlayerController::changed, [this, &controller] {
            const VodItemPtr &movie = controller.selectedMovie();
            if (!movie || !movie->posterUrl() || artworkCache->contains(*movie->posterUrl(), kDetailsPosterDecodeWidth))
                return;
            QImage poster(40, 60, QImage::Format_RGB32);
            poster.fill(QColor(0xFF64748B));
            artworkCache->insert(*movie->posterUrl(), kDetailsPosterDecodeWidth, poster);
        });
        controller.applyPlaylistDocument(builder.build(), false);
        if (arrange) arrange(controller);
        m_viewModel = std::make_unique<CatalogPaneViewModel>(CatalogPaneViewModel::Kind::Movies, controller, homeState,
                                                             services().l10n(), *rig.timers);
        m_details = std::make_unique<MovieDetailsViewModel>(controller, homeState, services().l10n(),
                                                            DetailsPageServices{{}, artworkCache});
        return true;
    }

    bool withShelf = false;
    // Changes a movie's fields before the document is built.
    std::function<void(int, VodItem::Fields &)> shapeMovie;

    QQuickItem *grid() { return visualItem("movies_catalog_grid_view"); }
    // The grid's offset with its top padding: 0 at the top.
    double offset() { return grid()->property("contentY").toDouble() - grid()->property("originY").toDouble() + 18; }
    void setOffset(double value) {
        grid()->setProperty("contentY", grid()->property("originY").toDouble() + value - 18);
    }
    // Pooled cards keep their last names while hidden: only a shown card counts.
    QQuickItem *card(int index) { return shownItem(grid(), QStringLiteral("movie_card_m%1").arg(index)); }
    static QQuickItem *shownItem(QQuickItem *from, const QString &objectName) {
        if (!from || !from->isVisible()) return nullptr;
        if (from->objectName() == objectName) return from;
        for (QQuickItem *child : from->childItems())
            if (QQuickItem *found = shownItem(child, objectName)) return found;
        return nullptr;
    }
    static void shownCards(QQuickItem *from, QList<QQuickItem *> &cards) {
        if (!from || !from->isVisible()) return;
        if (from->objectName().startsWith(QStringLiteral("movie_card_"))) {
            cards << from;
            return;
        }
        for (QQuickItem *child : from->childItems())
            shownCards(child, cards);
    }
    static QPoint centreOf(QQuickItem *item) {
        return item->mapToScene(QPointF(item->width() / 2, item->height() / 2)).toPoint();
    }
    // A card's top and left edges in the grid's view.
    double cardTop(int index) {
        QQuickItem *shown = card(index);
        return shown ? shown->mapToItem(grid(), QPointF(0, 0)).y() : -1;
    }
    double cardLeft(int index) {
        QQuickItem *shown = card(index);
        return shown ? shown->mapToItem(grid(), QPointF(0, 0)).x() : -1;
    }

    // Lets the posted recompute and the frames after it run.
    void settle() {
        ASSERT_TRUE(spinUntil([&] { return !m_viewModel->isRecomputePending(); }));
        QCoreApplication::processEvents();
        QCoreApplication::processEvents();
    }

    ControllerRig rig;
    HomeScreenState homeState;
    std::unique_ptr<CatalogPaneViewModel> m_viewModel;
    std::unique_ptr<MovieDetailsViewModel> m_details;
};

} // namespace nimbral::testing
