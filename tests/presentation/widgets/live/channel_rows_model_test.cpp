/*
 * Checks that the channel rows model tells its views about exactly the rows whose flags changed.
 * Each case fills a new model, starts listening for dataChanged, applies a second set of flags to
 * the same list, and compares the announced rows with a set worked out from the row numbers alone.
 */
#include "presentation/widgets/live/channel_rows_model.h"

#include "core/time/clock.h"

#include <QSignalSpy>
#include <algorithm>
#include <gtest/gtest.h>
#include <set>
#include <vector>

namespace nimbral {
namespace {

// Channels and favourites both get their ids here, so a favourite built from a row number matches
// the channel in that row.
QString idOfRow(int row) {
    return QStringLiteral("c%1").arg(row);
}

ChannelListPtr numberedChannels(int count) {
    auto channels = std::make_shared<ChannelList>();
    for (int row = 0; row < count; ++row) {
        Channel::Fields fields;
        fields.id = idOfRow(row);
        fields.name = QStringLiteral("Channel %1").arg(row);
        channels->push_back(std::make_shared<const Channel>(std::move(fields)));
    }
    return channels;
}

// Begins at row 0 and stops before count: a step of 3 over 1000 rows gives 334 rows, from 0 to
// 999.
std::vector<int> everyNthRow(int step, int count) {
    std::vector<int> rows;
    for (int row = 0; row < count; row += step)
        rows.push_back(row);
    return rows;
}

IdSet idsOfRows(const std::vector<int> &rows) {
    IdSet ids;
    for (int row : rows)
        ids.insert(idOfRow(row));
    return ids;
}

// On the same list, a change of the favourites or of the playing channel announces the rows whose flags changed and
// no other, whether a click changed one of them or a sync changed hundreds.
TEST(ChannelRowsModelTest, AChangeOfFlagsAnnouncesExactlyTheRowsWhoseFlagsChanged) {
    constexpr int kRows = 1000;
    struct Case {
        const char *name;
        std::vector<int> favouritesBefore, favouritesAfter;
        // -1 means that nothing plays, which idOrNone turns into a null id.
        int playingBefore = -1, playingAfter = -1;
    };
    const Case cases[] = {
        {"one favourite added", {}, {7}},
        {"one favourite taken away, another added", {3, 4}, {4, 9}},
        {"hundreds of favourites added", {}, everyNthRow(3, kRows)},
        {"hundreds of favourites exchanged for others", everyNthRow(3, kRows), everyNthRow(5, kRows)},
        {"the playing channel moves among unchanged favourites", everyNthRow(5, kRows), everyNthRow(5, kRows), 2, 5},
        {"nothing changes", {4}, {4}, 6, 6},
    };
    // Both setRows calls get this same pointer, so the second is a change of flags and not a new
    // list.
    const ChannelListPtr channels = numberedChannels(kRows);
    const auto idOrNone = [](int row) { return row < 0 ? QString() : idOfRow(row); };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        ChannelRowsModel model(std::make_shared<FakeClock>(), {});
        model.setRows(channels, idOrNone(c.playingBefore), QString(), idsOfRows(c.favouritesBefore));
        // Attached after the first setRows, so filling the model is not counted.
        QSignalSpy changes(&model, &QAbstractItemModel::dataChanged);

        model.setRows(channels, idOrNone(c.playingAfter), QString(), idsOfRows(c.favouritesAfter));

        std::set<int> expected;
        const std::set<int> before(c.favouritesBefore.begin(), c.favouritesBefore.end());
        const std::set<int> after(c.favouritesAfter.begin(), c.favouritesAfter.end());
        // A row changed if it is in exactly one of the two sets: {3, 4} to {4, 9} gives 3 and 9.
        // The algorithm needs sorted input, which std::set provides.
        std::set_symmetric_difference(before.begin(), before.end(), after.begin(), after.end(),
                                      std::inserter(expected, expected.end()));
        // Both the old and the new playing row change. A case that moves the playing channel must
        // name a real row on each side, or -1 would be expected as a row.
        if (c.playingBefore != c.playingAfter) expected.insert({c.playingBefore, c.playingAfter});
        std::set<int> announced;
        // One signal may cover a run of rows, both ends included, so the model is free to group
        // neighbours but not to cover a row twice.
        for (const QList<QVariant> &change : changes) {
            const int top = change.at(0).toModelIndex().row();
            const int bottom = change.at(1).toModelIndex().row();
            for (int row = top; row <= bottom; ++row)
                EXPECT_TRUE(announced.insert(row).second) << "row " << row << " announced twice";
        }
        EXPECT_EQ(announced, expected);
        for (int row : expected)
            EXPECT_EQ(model.data(model.index(row), ChannelRowsModel::IsFavoriteRole).toBool(), after.count(row) == 1)
                << "row " << row;
    }
}

} // namespace
} // namespace nimbral
