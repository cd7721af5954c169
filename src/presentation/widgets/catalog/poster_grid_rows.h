#pragma once

#include <Qt>
#include <optional>

// The poster grid is a list of rows of `columns` cards; these place an item in its row and find the card an
// arrow key moves to.
namespace nimbral::PosterGridRows {

// Rows holding `items` cards; none before the grid knows its columns.
int rowCount(int items, int columns);
// The item shown by the first card of `row`.
int firstItem(int row, int columns);
// Cards in `row`: `columns`, fewer in the last row, 0 past the end.
int cardsInRow(int row, int columns, int items);
int rowOfItem(int item, int columns);

// The item an arrow key moves the focus to from `item`: Left and Right step through the items in reading
// order (mirrored: Left goes on), Up and Down keep the column. None at the edges and for other keys.
std::optional<int> neighbour(int item, Qt::Key key, bool mirrored, int columns, int items);

} // namespace nimbral::PosterGridRows
