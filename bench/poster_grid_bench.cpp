// The movies pane over a generated document of 100,000 movies. Steps, each timed on the UI thread:
//
//   apply_ms             the controller applying the document (its lists), for scale
//   model_reset_ms       the pane's view model taking the new list: memo keys, marks and the model reset,
//                        with the grid's list view dropping its rows and building the visible ones;
//                        model_reset_headless_ms the same without a view
//   search_ms            a typed search reaching the controller (refilter) and the pane's recompute
//   data_screen_us       data() of every role for one screen of cards (5 columns × 4 rows)
//   memo_check_us        one controller notification that changes nothing the pane shows
//   favorite_pane_us     one favourite toggle: the pane's recompute and the one row it changes (the
//                        controller's own refilter, favorite_controller_us, for scale)
//   relayout_us          one relayout with anchoring (948 ↔ 648 px wide, deep in the list): the rows on
//                        screen take the items of the new columns
//   fling_p50_ms …       frame times of a fling in a 1280 × 800 window under Xvfb with Mesa's software
//                        OpenGL (rows of cards are pooled and reused; only the visible ones exist)
//
// Goal: every step within one 60 Hz frame (16 ms) on one core; a notification that changes nothing far
// below it.
// Run: xvfb-run -a -s "-screen 0 1600x1000x24" ./poster_grid_bench

#include "catalogue_document_generator.h"
#include "controller_bench_rig.h"
#include "presentation/qml_services.h"
#include "presentation/screens/home_screen_state.h"
#include "presentation/widgets/artwork/artwork_image_provider.h"
#include "presentation/widgets/catalog/catalog_pane_view_model.h"
#include "window_bench_support.h"

#include <QElapsedTimer>
#include <QEventLoop>
#include <QGuiApplication>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickView>
#include <QTimer>
#include <algorithm>
#include <benchmark/benchmark.h>
#include <clocale>
#include <functional>
#include <vector>

namespace {

using namespace nimbral;

using Rig = bench::ControllerBenchRig<PlayerController>;
using bench::percentile;
using bench::waitFor;

// The mean of `runs` timed calls, in microseconds.
double meanMicros(int runs, const std::function<void(int)> &step) {
    QElapsedTimer timer;
    timer.start();
    for (int i = 0; i < runs; ++i)
        step(i);
    return double(timer.nsecsElapsed()) / 1e3 / runs;
}

void posterGridBench(benchmark::State &state) {
    bench::CatalogueSize size;
    size.channels = 10;
    size.channelGroups = 2;
    size.movies = static_cast<int>(state.range(0));
    size.series = 10;
    const PlaylistDocumentPtr document = bench::CatalogueDocumentGenerator().generate(size);

    Rig rig;
    QmlServices services(QLocale(QLocale::English), DisplayPreferences{});
    HomeScreenState homeState;
    QtPlaybackTimerSource timers;
    CatalogPaneViewModel viewModel(CatalogPaneViewModel::Kind::Movies, rig.controller, homeState, services.l10n(),
                                   timers);
    rig.controller.selectSection(ContentSection::movies);
    // The same pane without a view, to tell the model's share of a reset from the cards the view builds.
    CatalogPaneViewModel headless(CatalogPaneViewModel::Kind::Movies, rig.controller, homeState, services.l10n(),
                                  timers);

    QQuickView view;
    QmlServices::prepareEngine(*view.engine());
    view.engine()->addImageProvider(QLatin1String(ArtworkImageProvider::kProviderId),
                                    new ArtworkImageProvider(std::make_shared<ArtworkCache>()));
    QQmlComponent component(view.engine());
    component.setData("import QtQuick\nimport Nimbral\nMoviesPane { }\n", QUrl("qrc:/bench/Pane.qml"));
    auto *pane = qobject_cast<QQuickItem *>(component.createWithInitialProperties(
        {{"viewModel", QVariant::fromValue(&viewModel)}, {"width", 1280}, {"height", 800}}));
    if (!pane) {
        state.SkipWithError(qPrintable(component.errorString()));
        return;
    }
    view.setContent(component.url(), &component, pane);
    view.resize(1280, 800);
    view.show();
    int framesSeen = 0;
    bool recording = false;
    std::vector<double> frameMs;
    QElapsedTimer frameClock;
    qint64 lastFrame = -1;
    QObject::connect(
        &view, &QQuickWindow::frameSwapped, &view,
        [&] {
            ++framesSeen;
            if (!recording) return;
            const qint64 now = frameClock.nsecsElapsed();
            if (lastFrame >= 0) frameMs.push_back(double(now - lastFrame) / 1e6);
            lastFrame = now;
        },
        Qt::QueuedConnection);
    waitFor([&] { return framesSeen >= 3; }, 30000);

    for (auto _ : state) {
        QElapsedTimer step;
        step.start();
        rig.controller.applyPlaylistDocument(document, false);
        state.counters["apply_ms"] = double(step.nsecsElapsed()) / 1e6;
        step.restart();
        viewModel.recompute();
        state.counters["model_reset_ms"] = double(step.nsecsElapsed()) / 1e6;
        step.restart();
        headless.recompute();
        state.counters["model_reset_headless_ms"] = double(step.nsecsElapsed()) / 1e6;
        waitFor([&] { return false; }, 300);

        step.restart();
        rig.controller.setSearchQuery(QStringLiteral("news"), ContentSection::movies);
        viewModel.recompute();
        state.counters["search_ms"] = double(step.nsecsElapsed()) / 1e6;
        state.counters["search_hits"] = viewModel.rows()->rowCount();
        rig.controller.setSearchQuery(QString(), ContentSection::movies);
        viewModel.recompute();

        PosterGridModel &rows = *viewModel.rows();
        const QList<int> roles = rows.roleNames().keys();
        state.counters["data_screen_us"] = meanMicros(50, [&](int run) {
            const int first = (run * 997) % (rows.rowCount() - 20);
            for (int row = first; row < first + 20; ++row)
                for (const int role : roles)
                    benchmark::DoNotOptimize(rows.data(rows.index(row), role));
        });
        state.counters["memo_check_us"] = meanMicros(200, [&](int) { viewModel.recompute(); });
        const VodItemList &movies = *rig.controller.filteredMovies();
        // The controller refilters on a favourite toggle; the pane's share is its recompute and one row.
        double controllerUs = 0;
        double paneUs = 0;
        for (int run = 0; run < 20; ++run) {
            QElapsedTimer part;
            part.start();
            rig.controller.toggleFavoriteMovie(*movies[static_cast<std::size_t>(run % 2) * 50'000]);
            controllerUs += double(part.nsecsElapsed()) / 1e3;
            part.restart();
            viewModel.recompute();
            paneUs += double(part.nsecsElapsed()) / 1e3;
        }
        state.counters["favorite_controller_us"] = controllerUs / 20;
        state.counters["favorite_pane_us"] = paneUs / 20;
        state.counters["relayout_us"] = meanMicros(200, [&](int run) {
            const double offset = 2'000'000 + (run % 2 ? 0 : 1000);
            benchmark::DoNotOptimize(viewModel.layoutGrid(run % 2 ? 948 : 648, 800, 1, true, offset));
        });
        // Leave the grid laid out for the window again.
        pane->setWidth(1279);
        pane->setWidth(1280);

        QQuickItem *grid = pane->findChild<QQuickItem *>(QStringLiteral("movies_catalog_grid_view"));
        frameMs.clear();
        lastFrame = -1;
        frameClock.start();
        recording = true;
        for (int fling = 0; fling < 3; ++fling) {
            QMetaObject::invokeMethod(grid, "flick", Q_ARG(qreal, 0), Q_ARG(qreal, -12000));
            waitFor([&] { return !grid->property("moving").toBool(); }, 20000);
        }
        recording = false;
        state.counters["fling_frames"] = double(frameMs.size());
        state.counters["fling_p50_ms"] = percentile(frameMs, 0.50);
        state.counters["fling_p95_ms"] = percentile(frameMs, 0.95);
        state.counters["fling_max_ms"] = frameMs.empty() ? 0 : *std::max_element(frameMs.begin(), frameMs.end());
        state.counters["movies"] = rows.rowCount();
    }
    view.setContent(QUrl(), nullptr, nullptr);
}

BENCHMARK(posterGridBench)->Arg(100'000)->Iterations(1)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char **argv) {
    return nimbral::bench::runWindowBenchmarks(argc, argv);
}
