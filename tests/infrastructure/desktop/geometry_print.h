#pragma once

#include <QPointF>
#include <QRect>
#include <QRectF>
#include <QSize>
#include <QSizeF>
#include <ostream>

// GoogleTest finds these through argument-dependent lookup, so failing expectations print
// rectangles as their four edges instead of raw bytes.
inline void PrintTo(const QRectF &r, std::ostream *out) {
    *out << "(" << r.left() << ", " << r.top() << ", " << r.right() << ", " << r.bottom() << ")";
}
inline void PrintTo(const QRect &r, std::ostream *out) {
    *out << "(x " << r.x() << ", y " << r.y() << ", " << r.width() << " x " << r.height() << ")";
}
inline void PrintTo(const QSizeF &s, std::ostream *out) {
    *out << s.width() << " x " << s.height();
}
inline void PrintTo(const QSize &s, std::ostream *out) {
    *out << s.width() << " x " << s.height();
}
inline void PrintTo(const QPointF &p, std::ostream *out) {
    *out << "(" << p.x() << ", " << p.y() << ")";
}
