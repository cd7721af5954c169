#pragma once

#include <QObject>
#include <QSize>
#include <QString>
#include <QUrl>
#include <QVariantMap>
#include <functional>
#include <memory>
#include <vector>

namespace nimbral {

class AppLocalizations;
class ArtworkCache;

// One page of the gallery: the QML file pages/<name>.qml, its logical size, and the values it shows, built
// from the message table of the language being rendered; objects the values point to are made children of
// the owner, which lives as long as the page.
struct GalleryPage {
    QString name;
    QSize size;
    std::function<QVariantMap(const AppLocalizations &, QObject &owner)> fixture;
    // The page shows nothing but the canvas, so its check wants every pixel in the canvas colour.
    bool blank = false;

    QUrl url() const { return QUrl(QStringLiteral("qrc:/gallery/pages/%1.qml").arg(name)); }
};

const std::vector<GalleryPage> &galleryPages();
const GalleryPage *findGalleryPage(const QString &name);

// The artwork the pages show, decoded ahead so that no page touches the network.
std::shared_ptr<ArtworkCache> galleryArtworkCache();

// The pixel ratio of every gallery PNG.
inline constexpr double galleryPixelRatio = 1.25;

} // namespace nimbral
