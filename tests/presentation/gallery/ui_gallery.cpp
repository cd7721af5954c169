// Renders a gallery page to a PNG, or checks a rendered one, or renders and checks several pages in turn:
//   ui_gallery --list
//   ui_gallery --page NAME --language CODE --output FILE.png
//   ui_gallery --verify FILE.png --page NAME
//   ui_gallery --page NAME [--page NAME...] --language CODE --output-dir FOLDER
#include "gallery_home_fixture.h"
#include "gallery_live_fixtures.h"
#include "gallery_catalog_fixtures.h"
#include "gallery_details_pages_fixture.h"
#include "gallery_guide_fixture.h"
#include "gallery_pages.h"
#include "gallery_source_dialogs_fixture.h"

#include "presentation/qml_services.h"
#include "presentation/theme/theme.h"
#include "presentation/widgets/artwork/artwork_image_provider.h"
#include "support/qml/keep_gl_drivers_loaded.h"
#include "support/qml/qml_warning_collector.h"
#include "support/run_task.h"

#include <QCommandLineParser>
#include <QDir>
#include <QEventLoop>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QHash>
#include <QImage>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickView>
#include <QTest>
#include <QTimer>
#include <clocale>
#include <cstdio>
#include <memory>
#include <optional>

namespace nimbral {
namespace {

int fail(const QString &message) {
    std::fprintf(stderr, "ui_gallery: %s\n", qPrintable(message));
    return 1;
}

QSize pixelSize(const GalleryPage &page) {
    return QSize(qRound(page.size.width() * galleryPixelRatio), qRound(page.size.height() * galleryPixelRatio));
}

// Waits for the window to show `count` more frames, so popups and effects have settled into one.
bool waitForFrames(QQuickWindow &window, int count) {
    int seen = 0;
    QEventLoop loop;
    QObject::connect(&window, &QQuickWindow::frameSwapped, &loop, [&] {
        if (++seen >= count)
            loop.quit();
        else
            window.update();
    });
    QTimer::singleShot(nimbral::testing::kPatientWaitMs, &loop, &QEventLoop::quit);
    window.update();
    loop.exec();
    return seen >= count;
}

int render(const GalleryPage &page, const QString &language, const QString &output) {
    QFile::remove(output);
    QDir().mkpath(QFileInfo(output).path());
    testing::QmlWarningCollector warnings;
    std::optional<QmlServices> services;
    try {
        services.emplace(QLocale(language), DisplayPreferences{});
    } catch (const std::exception &error) {
        return fail(QStringLiteral("no messages for language %1: %2").arg(language, QString::fromUtf8(error.what())));
    }
    QGuiApplication::setLayoutDirection(services->l10n().isRtl() ? Qt::RightToLeft : Qt::LeftToRight);

    // Holds what a page's fixture builds; it outlives the view that binds to it.
    QObject fixtureOwner;
    QQuickView view;
    QmlServices::prepareEngine(*view.engine());
    view.engine()->addImageProvider(QLatin1String(ArtworkImageProvider::kProviderId),
                                    new ArtworkImageProvider(galleryArtworkCache()));
    QQmlComponent component(view.engine(), page.url());
    QObject *object = component.createWithInitialProperties(
        {{"fixture", page.fixture(services->l10n().localizations(), fixtureOwner)}});
    auto *root = qobject_cast<QQuickItem *>(object);
    if (!root) {
        delete object;
        return fail(QStringLiteral("page %1 did not load: %2").arg(page.name, component.errorString()));
    }
    view.setContent(page.url(), nullptr, root);
    view.setResizeMode(QQuickView::SizeRootObjectToView);
    view.resize(page.size);
    view.show();
    if (!waitForFrames(view, 3)) return fail(QStringLiteral("the window showed no frame"));
    // A page with a "settled" property (video that has to start, say) is grabbed once it is true.
    if (root->property("settled").isValid()) {
        if (!QTest::qWaitFor([&] { return root->property("settled").toBool(); }, nimbral::testing::kPatientWaitMs))
            return fail(QStringLiteral("page %1 did not settle").arg(page.name));
        if (!waitForFrames(view, 3)) return fail(QStringLiteral("the window showed no frame"));
    }

    QImage image = view.grabWindow();
    testing::keepGlDriversLoaded();
    // A screen with its own scaling grabs at another ratio; the PNG is always at the gallery's.
    if (image.size() != pixelSize(page)) {
        std::fprintf(stderr, "ui_gallery: grabbed %d × %d, scaled to the gallery's ratio\n", image.width(),
                     image.height());
        image = image.scaled(pixelSize(page), Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    }
    if (!warnings.warnings().isEmpty())
        return fail(QStringLiteral("warnings while rendering:\n") + warnings.warnings().join(QLatin1Char('\n')));
    if (!image.save(output, "PNG")) return fail(QStringLiteral("cannot write ") + output);
    return 0;
}

// A blank page is the canvas colour throughout.
int verifyBlank(const QImage &rgb, const QString &file) {
    const QRgb canvas = Theme::canvas().rgb();
    for (int y = 0; y < rgb.height(); ++y)
        for (int x = 0; x < rgb.width(); ++x)
            if (rgb.pixel(x, y) != canvas)
                return fail(QStringLiteral("%1 is not blank: pixel %2, %3 is %4, the canvas is %5")
                                .arg(file)
                                .arg(x)
                                .arg(y)
                                .arg(QColor(rgb.pixel(x, y)).name(), QColor(canvas).name()));
    return 0;
}

// A page that rendered shows more than its background: no single colour covers nearly all of it.
int verify(const GalleryPage &page, const QString &file) {
    QImage image;
    if (!image.load(file, "PNG")) return fail(QStringLiteral("cannot read ") + file);
    if (image.size() != pixelSize(page))
        return fail(QStringLiteral("%1 is %2 × %3, expected %4 × %5")
                        .arg(file)
                        .arg(image.width())
                        .arg(image.height())
                        .arg(pixelSize(page).width())
                        .arg(pixelSize(page).height()));
    const QImage rgb = image.convertToFormat(QImage::Format_RGB32);
    if (page.blank) return verifyBlank(rgb, file);
    QHash<QRgb, qint64> counts;
    for (int y = 0; y < rgb.height(); ++y)
        for (int x = 0; x < rgb.width(); ++x)
            ++counts[rgb.pixel(x, y)];
    qint64 largest = 0;
    for (qint64 count : std::as_const(counts))
        largest = std::max(largest, count);
    const qint64 total = qint64{rgb.width()} * rgb.height();
    if (counts.size() < 16 || largest > total * 99 / 100)
        return fail(QStringLiteral("%1 is nearly uniform: %2 colours, the commonest on %3 of %4 pixels")
                        .arg(file)
                        .arg(counts.size())
                        .arg(largest)
                        .arg(total));
    return 0;
}

void releaseFixtures() {
    releaseLiveFixtures();
    releaseHomeFixture();
    releaseCatalogFixtures();
    releaseGuideFixture();
    releaseSourceDialogsFixture();
    releaseDetailsPagesFixture();
}

// One process for many pages pays the start-up once. Each page starts from fresh fixtures, and a failed page
// names itself and does not stop the others.
int renderAndVerifyEach(const QStringList &names, const QString &language, const QString &folder) {
    QStringList failed;
    for (const QString &name : names) {
        const GalleryPage *page = findGalleryPage(name);
        const QString png = folder + QLatin1Char('/') + name + QLatin1Char('_') + language + QStringLiteral(".png");
        int result = page ? render(*page, language, png) : fail(QStringLiteral("unknown page \"%1\"").arg(name));
        releaseFixtures();
        if (result == 0) result = verify(*page, png);
        if (result != 0) failed << name;
        std::printf("ui_gallery: %s %s %s\n", qPrintable(name), qPrintable(language),
                    result == 0 ? "passed" : "FAILED");
    }
    if (failed.isEmpty()) return 0;
    return fail(QStringLiteral("pages that failed in %1: %2").arg(language, failed.join(QStringLiteral(", "))));
}

} // namespace
} // namespace nimbral

int main(int argc, char **argv) {
    using namespace nimbral;
    // The gallery renders at the harness's pixel ratio; Xvfb reports 1, so the ratio is set for the process.
    qputenv("QT_SCALE_FACTOR", QByteArray::number(galleryPixelRatio));
    QQuickWindow::setGraphicsApi(QSGRendererInterface::OpenGL);
    QGuiApplication app(argc, argv);
    std::setlocale(LC_NUMERIC, "C");

    QCommandLineParser parser;
    parser.addOptions({{"list", "List the pages."},
                       {"page", "The page to render or check; repeated with --output-dir.", "name"},
                       {"output-dir", "Folder for the PNG of every --page, each checked once written.", "folder"},
                       {"language", "Interface language code.", "code", "en"},
                       {"output", "PNG file to write.", "file"},
                       {"verify", "PNG file to check against the page's size.", "file"}});
    parser.process(app);

    if (parser.isSet("list")) {
        for (const GalleryPage &page : galleryPages())
            std::printf("%s\n", qPrintable(page.name));
        return 0;
    }
    if (parser.isSet("output-dir")) {
        QDir().mkpath(parser.value("output-dir"));
        return renderAndVerifyEach(parser.values("page"), parser.value("language"), parser.value("output-dir"));
    }
    const GalleryPage *page = findGalleryPage(parser.value("page"));
    if (!page) return fail(QStringLiteral("unknown page \"%1\"").arg(parser.value("page")));
    if (parser.isSet("verify")) return verify(*page, parser.value("verify"));
    if (!parser.isSet("output")) return fail(QStringLiteral("--output is required"));
    const int result = render(*page, parser.value("language"), parser.value("output"));
    releaseFixtures();
    return result;
}
