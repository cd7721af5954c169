#pragma once

#include <QByteArray>
#include <QImage>
#include <QQuickWindow>

namespace nimbral {

// The window's content at `pixelRatio` times its logical size, whatever the screen's own ratio; a null
// image when the window could not be rendered.
QImage grabWindowAtRatio(QQuickWindow &window, double pixelRatio);

// The image as PNG bytes; empty when it could not be encoded.
QByteArray encodePng(const QImage &image);

} // namespace nimbral
