/*
 * Renders a Qt Quick window at a chosen size and packs images into PNG bytes in memory.
 */
#include "harness/window_grab.h"

#include <QBuffer>

namespace nimbral {

QImage grabWindowAtRatio(QQuickWindow &window, double pixelRatio) {
    QImage image = window.grabWindow();
    if (image.isNull()) return image;
    // A 1000 by 700 window at ratio 1.5 gives 1500 by 1050, whatever size was grabbed.
    const QSize wanted = window.size() * pixelRatio;
    if (image.size() != wanted) image = image.scaled(wanted, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    return image;
}

QByteArray encodePng(const QImage &image) {
    QByteArray bytes;
    if (image.isNull()) return bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    if (!image.save(&buffer, "PNG")) bytes.clear();
    return bytes;
}

} // namespace nimbral
