// The channel list pane in a 1280 × 800 window under Xvfb with Mesa's software OpenGL, over generated
// documents of 10,000 and 100,000 channels, half of them with logos served on loopback. Per size:
//
//   apply_ms           the controller applying the document (its lists)
//   model_reset_ms     the pane's view model taking the new list after an empty one: the rows model reset
//                      and the list view dropping its rows
//   first_frame_ms     from the reset to the first frame of the new rows
//   scroll_p50_ms …    frame times while the list scrolls at 3,000 px/s for 10 s, one step per frame
//   fling_p50_ms …     frame times of a fling from there until the list stops
//
// Goal: scroll and fling p95 at most 16.7 ms; the 100,000 figures within 10 % of the 10,000 ones. Frame
// times are the intervals between swapped frames: while scrolling each frame is asked for as soon as the
// last one is out, so they measure the work; a fling runs on the animation timer, so they also hold its
// 60 Hz pacing.
// Run: xvfb-run -a -s "-screen 0 1600x1000x24" ./channel_list_scroll_bench

#include "catalogue_document_generator.h"
#include "controller_bench_rig.h"
#include "presentation/qml_services.h"
#include "presentation/screens/home_screen_state.h"
#include "presentation/widgets/artwork/artwork_image_provider.h"
#include "presentation/widgets/live/channel_list_view_model.h"
#include "window_bench_support.h"

#include <QBuffer>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QGuiApplication>
#include <QHttpServer>
#include <QImage>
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
using bench::reportFrameTimes;
using bench::waitFor;

QByteArray logoPng() {
    QImage image(QSize(200, 120), QImage::Format_ARGB32);
    image.fill(QColor(0xFF22D3EE));
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes;
}

// Loopback logos: every path under /logo/ answers with the same small PNG.
struct LogoServer {
    QHttpServer server;
    quint16 port = 0;
    LogoServer() {
        const QByteArray png = logoPng();
        server.route("/logo/<arg>", [png](const QString &) { return QHttpServerResponse("image/png", png); });
        port = server.listen(QHostAddress::LocalHost, 0);
    }
    QString baseUrl() const { return QStringLiteral("http://127.0.0.1:%1").arg(port); }
};

struct FrameClock {
    QElapsedTimer clock;
    std::vector<double> intervalsMs;
    qint64 last = -1;
    void tick() {
        const qint64 now = clock.nsecsElapsed();
        if (last >= 0) intervalsMs.push_back(double(now - last) / 1e6);
        last = now;
    }
};

void scrollBench(benchmark::State &state) {
    const int channelCount = static_cast<int>(state.range(0));
    LogoServer logos;
    bench::CatalogueSize size;
    size.channels = channelCount;
    size.channelGroups = 100;
    size.movies = 0;
    size.series = 0;
    size.channelLogoBaseUrl = logos.baseUrl();
    const PlaylistDocumentPtr document = bench::CatalogueDocumentGenerator().generate(size);

    Rig rig;
    QmlServices services(QLocale(QLocale::English), DisplayPreferences{});
    HomeScreenState homeState;
    ChannelListViewModel viewModel(rig.controller, homeState, services.l10n(), std::make_shared<SystemClock>(),
                                   [](ChannelPtr) {});
    QQuickView view;
    QmlServices::prepareEngine(*view.engine());
    view.engine()->addImageProvider(QLatin1String(ArtworkImageProvider::kProviderId),
                                    new ArtworkImageProvider(std::make_shared<ArtworkCache>()));
    QQmlComponent component(view.engine());
    component.setData("import QtQuick\nimport Nimbral\nChannelListPane { }\n", QUrl("qrc:/bench/Pane.qml"));
    auto *pane = qobject_cast<QQuickItem *>(component.createWithInitialProperties(
        {{"viewModel", QVariant::fromValue(&viewModel)}, {"width", 350}, {"height", 800}}));
    if (!pane) {
        state.SkipWithError(qPrintable(component.errorString()));
        return;
    }
    view.setContent(component.url(), &component, pane);
    view.resize(1280, 800);
    view.show();

    FrameClock frames;
    frames.clock.start();
    bool recording = false;
    int framesSeen = 0;
    QObject::connect(
        &view, &QQuickWindow::frameSwapped, &view,
        [&] {
            ++framesSeen;
            if (recording) frames.tick();
        },
        Qt::QueuedConnection);
    waitFor([&] { return framesSeen >= 3; }, 30000);

    QQuickItem *list = pane->findChild<QQuickItem *>(QStringLiteral("channel_list_view"));
    for (auto _ : state) {
        // From an empty list, so that freeing the previous size's document is not counted.
        rig.controller.applyPlaylistDocument(std::make_shared<const PlaylistDocument>(PlaylistDocument::Fields{}),
                                             false);
        viewModel.recompute();
        waitFor([&] { return false; }, 200);
        QElapsedTimer step;
        step.start();
        rig.controller.applyPlaylistDocument(document, false);
        const double applyMs = double(step.nsecsElapsed()) / 1e6;
        step.restart();
        viewModel.recompute();
        const double resetMs = double(step.nsecsElapsed()) / 1e6;
        step.restart();
        const int before = framesSeen;
        view.update();
        waitFor([&] { return framesSeen > before; }, 30000);
        const double firstFrameMs = double(step.nsecsElapsed()) / 1e6;

        // 3,000 px/s for 10 s, each frame placed where the time says.
        frames.intervalsMs.clear();
        frames.last = -1;
        recording = true;
        QElapsedTimer scroll;
        scroll.start();
        const double maxY = list->property("contentHeight").toDouble() - list->height();
        while (scroll.elapsed() < 10000) {
            const double y = std::min(maxY, 3000.0 * double(scroll.nsecsElapsed()) / 1e9);
            list->setProperty("contentY", y);
            const int seen = framesSeen;
            view.update();
            waitFor([&] { return framesSeen > seen; }, 1000);
        }
        const std::vector<double> scrolled = frames.intervalsMs;

        frames.intervalsMs.clear();
        frames.last = -1;
        QMetaObject::invokeMethod(list, "flick", Q_ARG(qreal, 0), Q_ARG(qreal, -8000));
        waitFor([&] { return !list->property("moving").toBool(); }, 20000);
        recording = false;

        state.counters["apply_ms"] = applyMs;
        state.counters["model_reset_ms"] = resetMs;
        state.counters["first_frame_ms"] = firstFrameMs;
        reportFrameTimes(state, "scroll", scrolled);
        reportFrameTimes(state, "fling", frames.intervalsMs);
        state.counters["channels"] = double(viewModel.rows()->rowCount());
    }
    view.setContent(QUrl(), nullptr, nullptr);
}

BENCHMARK(scrollBench)->Arg(10'000)->Arg(100'000)->Iterations(1)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char **argv) {
    return nimbral::bench::runWindowBenchmarks(argc, argv);
}
