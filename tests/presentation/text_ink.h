#pragma once

#include "support/run_task.h"

#include <QFont>
#include <QFontMetricsF>
#include <QImage>
#include <QQuickItem>
#include <QQuickItemGrabResult>
#include <QQuickWindow>
#include <QSharedPointer>
#include <algorithm>
#include <gtest/gtest.h>
#include <utility>
#include <vector>

namespace nimbral::testing {

// The item drawn alone, on a transparent ground; null when it cannot be drawn.
inline QImage drawnAlone(QQuickItem *item) {
    QSharedPointer<QQuickItemGrabResult> result = item->grabToImage();
    if (!result) return {};
    bool ready = false;
    QObject::connect(result.data(), &QQuickItemGrabResult::ready, result.data(), [&ready] { ready = true; });
    if (!spinUntil([&] { return ready; })) return {};
    return result->image().convertToFormat(QImage::Format_ARGB32);
}

// The first and last columns the item draws on; {-1, -1} when it draws nothing.
inline std::pair<int, int> inkColumns(QQuickItem *item) {
    const QImage image = drawnAlone(item);
    std::pair<int, int> span{-1, -1};
    for (int x = 0; x < image.width(); ++x)
        for (int y = 0; y < image.height(); ++y)
            if (qAlpha(image.pixel(x, y)) > 96) {
                if (span.first < 0) span.first = x;
                span.second = x;
                break;
            }
    return span;
}

// The scene rows between which an item's light ink lies on the window's dark ground, looking `reach` pixels
// above and below the item too, since a fallback font may draw past the box of its text, but not outside
// `within` when given. {-1, -1} without ink.
inline std::pair<int, int> inkRowsInWindow(QQuickWindow &window, QQuickItem *item, int reach,
                                           QQuickItem *within = nullptr) {
    const QImage shot = window.grabWindow();
    const double scale = shot.width() / double(window.width());
    const QRectF box = item->mapRectToScene(QRectF(0, 0, item->width(), item->height()));
    QRectF area = box.adjusted(0, -reach, 0, reach);
    if (within) area &= within->mapRectToScene(QRectF(0, 0, within->width(), within->height()));
    const int left = std::max(0, int(area.left() * scale));
    const int right = std::min(shot.width() - 1, int(area.right() * scale));
    const int top = std::max(0, int(area.top() * scale));
    const int bottom = std::min(shot.height() - 1, int(area.bottom() * scale));
    std::pair<int, int> rows{-1, -1};
    for (int y = top; y <= bottom; ++y)
        for (int x = left; x <= right; ++x)
            if (qGray(shot.pixel(x, y)) > 128) {
                if (rows.first < 0) rows.first = int(y / scale);
                rows.second = int(y / scale);
                break;
            }
    return rows;
}

// The scene rows an item draws on, found as the rows that change when it turns transparent, whatever lies
// beneath it and wherever its font draws past its box; {-1, -1} when it draws nothing.
inline std::pair<double, double> inkRowsOfItem(QQuickWindow &window, QQuickItem *item) {
    const QImage shown = window.grabWindow().convertToFormat(QImage::Format_ARGB32);
    const qreal opacity = item->opacity();
    item->setOpacity(0);
    const QImage hidden = window.grabWindow().convertToFormat(QImage::Format_ARGB32);
    item->setOpacity(opacity);
    const double scale = shown.width() / double(window.width());
    std::pair<double, double> rows{-1, -1};
    for (int y = 0; y < std::min(shown.height(), hidden.height()); ++y)
        for (int x = 0; x < std::min(shown.width(), hidden.width()); ++x)
            if (shown.pixel(x, y) != hidden.pixel(x, y)) {
                if (rows.first < 0) rows.first = y / scale;
                rows.second = (y + 1) / scale;
                break;
            }
    return rows;
}

// The tops of an item's lines of ink, drawn alone: the first row of each run of rows with ink.
inline std::vector<int> inkLineTops(QQuickItem *item) {
    const QImage image = drawnAlone(item);
    std::vector<int> tops;
    bool inLine = false;
    for (int y = 0; y < image.height(); ++y) {
        bool ink = false;
        for (int x = 0; x < image.width() && !ink; ++x)
            ink = qAlpha(image.pixel(x, y)) > 96;
        if (ink && !inLine) tops.push_back(y);
        inLine = ink;
    }
    return tops;
}

enum class EllipsisSide { Left, Right, Unclear };

// Where a cut text drew its ellipsis, read from its pixels: on the last line of ink, the ellipsis' dots sit on
// the baseline, while the letter at the line's other end reaches well above them.
inline EllipsisSide ellipsisSide(QQuickItem *text) {
    const QImage image = drawnAlone(text);
    if (image.isNull()) return EllipsisSide::Unclear;
    const auto ink = [&](int x, int y) { return qAlpha(image.pixel(x, y)) > 96; };
    std::vector<bool> rowHasInk(image.height());
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width() && !rowHasInk[y]; ++x)
            rowHasInk[y] = ink(x, y);
    // The last line: the lowest run of rows with ink.
    int bottom = image.height() - 1;
    while (bottom >= 0 && !rowHasInk[bottom])
        --bottom;
    if (bottom < 0) return EllipsisSide::Unclear;
    int top = bottom;
    while (top > 0 && rowHasInk[top - 1])
        --top;
    int left = image.width();
    int right = -1;
    for (int y = top; y <= bottom; ++y)
        for (int x = 0; x < image.width(); ++x)
            if (ink(x, y)) {
                left = std::min(left, x);
                right = std::max(right, x);
            }
    // The highest ink within a few columns of an end.
    const auto highestNear = [&](int from, int to) {
        for (int y = top; y <= bottom; ++y)
            for (int x = std::max(from, 0); x <= std::min(to, image.width() - 1); ++x)
                if (ink(x, y)) return y;
        return bottom;
    };
    const int leftTop = highestNear(left, left + 2);
    const int rightTop = highestNear(right - 2, right);
    const int margin = std::max(2, (bottom - top) / 5);
    if (rightTop - leftTop >= margin) return EllipsisSide::Right;
    if (leftTop - rightTop >= margin) return EllipsisSide::Left;
    return EllipsisSide::Unclear;
}

// Whether a one-line text cut at its end shows the first letter of `title` inside `within`: it is shown, its
// box starts inside `within` with room there for that letter, Qt's cut of its text at its width keeps the
// letter, and it draws more than an ellipsis.
inline ::testing::AssertionResult showsTitleStart(QQuickItem *text, const QString &title, QQuickItem *within) {
    if (!text) return ::testing::AssertionFailure() << "no text shows the title";
    if (!text->isVisible() || text->opacity() <= 0) return ::testing::AssertionFailure() << "the title is hidden";
    const QFontMetricsF metrics(text->property("font").value<QFont>());
    const QRectF box = text->mapRectToScene(QRectF(0, 0, text->width(), text->height()));
    const QRectF area = within->mapRectToScene(QRectF(0, 0, within->width(), within->height()));
    const double letter = metrics.horizontalAdvance(title.left(1));
    if (box.left() < area.left() - 0.5 || box.left() + letter > area.right() + 0.5)
        return ::testing::AssertionFailure()
               << "the title's box starts at " << box.left() << ", outside " << area.left() << " .. " << area.right();
    // Direction marks and isolates take no room; Qt keeps them past its ellipsis.
    const auto visibleOf = [](QString value) {
        value.removeIf([](QChar c) {
            const char16_t u = c.unicode();
            return u == 0x200E || u == 0x200F || (u >= 0x202A && u <= 0x202E) || (u >= 0x2066 && u <= 0x2069);
        });
        return value;
    };
    const QString full = text->property("text").toString();
    const qsizetype at = visibleOf(full).indexOf(title);
    if (at < 0) return ::testing::AssertionFailure() << "\"" << full.toStdString() << "\" holds no title";
    const QString shown = visibleOf(metrics.elidedText(full, Qt::ElideRight, text->width()));
    const qsizetype ellipsisAt = shown.indexOf(QChar(0x2026));
    if ((ellipsisAt < 0 ? shown.size() : ellipsisAt) <= at)
        return ::testing::AssertionFailure()
               << "it shows \"" << shown.toStdString() << "\" in " << text->width() << " px";
    const auto [first, last] = inkColumns(text);
    const double ellipsis = metrics.horizontalAdvance(QChar(0x2026));
    if (first < 0 || last - first + 1 <= ellipsis)
        return ::testing::AssertionFailure()
               << "it draws " << (first < 0 ? 0 : last - first + 1) << " px of ink, no more than an ellipsis";
    return ::testing::AssertionSuccess();
}

} // namespace nimbral::testing
