/*
 * Integer arithmetic that maps between item numbers and rows of a fixed number of columns,
 * counting both from 0 and holding no state.
 */
#include "presentation/widgets/catalog/poster_grid_rows.h"

#include <algorithm>

namespace nimbral::PosterGridRows {

int rowCount(int items, int columns) {
    if (items <= 0 || columns <= 0) return 0;
    // Rounds up without adding to `items`, which could overflow: 13 items in 6 columns give 12 / 6
    // + 1 = 3 rows.
    return (items - 1) / columns + 1;
}

int firstItem(int row, int columns) {
    return std::max(0, row) * std::max(0, columns);
}

int cardsInRow(int row, int columns, int items) {
    if (row < 0 || columns <= 0) return 0;
    // With 13 items in 6 columns, row 2 has 13 - 12 = 1 card; row 3 would have -5, which becomes
    // 0.
    return std::clamp(items - firstItem(row, columns), 0, columns);
}

int rowOfItem(int item, int columns) {
    return columns > 0 && item >= 0 ? item / columns : 0;
}

std::optional<int> neighbour(int item, Qt::Key key, bool mirrored, int columns, int items) {
    if (item < 0 || item >= items || columns <= 0) return std::nullopt;
    int target = item;
    switch (key) {
    case Qt::Key_Left: target += mirrored ? 1 : -1; break;
    case Qt::Key_Right: target += mirrored ? -1 : 1; break;
    case Qt::Key_Up: target -= columns; break;
    case Qt::Key_Down: target += columns; break;
    default: return std::nullopt;
    }
    // Down into a missing card of a short last row gives none: with 10 items in 6 columns, item 5
    // would lead to 11.
    if (target < 0 || target >= items) return std::nullopt;
    return target;
}

} // namespace nimbral::PosterGridRows
