#pragma once

#include "domain/models/channel.h"

#include <QString>
#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

namespace nimbral {

// One movie of the catalogue. Immutable; every derived value is computed in the constructor, so any
// thread may read it.
class VodItem {
public:
    struct Fields {
        QString id{}; // unique within its document
        std::optional<QString> vodStreamId{};
        int64_t number = 0; // position in the source; breaks rating and year ties
        QString name{};
        QString streamUrl{};
        QString category{};
        std::optional<QString> posterUrl{};
        std::optional<QString> backdropUrl{};
        QString containerExtension{};
        std::optional<QString> rating{};      // as the source gives it ("7,5/10")
        std::optional<QString> releaseYear{}; // year or date text as the source gives it
        std::optional<QString> plot{};
        std::optional<QString> durationLabel{};
        std::optional<QString> genre{};
        bool isXtream = false;
        HttpHeaders httpHeaders{};
    };

    explicit VodItem(Fields fields);

    const QString &id() const { return m_fields.id; }
    const std::optional<QString> &vodStreamId() const { return m_fields.vodStreamId; }
    int64_t number() const { return m_fields.number; }
    const QString &name() const { return m_fields.name; }
    const QString &streamUrl() const { return m_fields.streamUrl; }
    const QString &category() const { return m_fields.category; }
    const std::optional<QString> &posterUrl() const { return m_fields.posterUrl; }
    const std::optional<QString> &backdropUrl() const { return m_fields.backdropUrl; }
    const QString &containerExtension() const { return m_fields.containerExtension; }
    const std::optional<QString> &rating() const { return m_fields.rating; }
    const std::optional<QString> &releaseYear() const { return m_fields.releaseYear; }
    const std::optional<QString> &plot() const { return m_fields.plot; }
    const std::optional<QString> &durationLabel() const { return m_fields.durationLabel; }
    const std::optional<QString> &genre() const { return m_fields.genre; }
    bool isXtream() const { return m_fields.isXtream; }
    const HttpHeaders &httpHeaders() const { return m_fields.httpHeaders; }

    const QString &normalizedName() const { return m_normalizedName; }
    const QString &searchText() const { return m_searchText; } // "<name> <category>", lower-cased
    const std::optional<double> &numericRating() const { return m_numericRating; }
    const std::optional<int> &numericYear() const { return m_numericYear; }
    const QString &displayTitle() const { return m_displayTitle; }
    const QString &monogram() const { return m_monogram; }
    const std::optional<QString> &formattedRating() const { return m_formattedRating; }
    // The release year text as given when it is not blank (a full date stays a date), else the year
    // found in the name.
    const std::optional<QString> &displayYear() const { return m_displayYear; }

    // Channel id "movie_" + id in the group "Movies • <category>"; the raw name, not the display title.
    Channel toPlayableChannel() const;

private:
    Fields m_fields;
    QString m_normalizedName;
    QString m_searchText;
    std::optional<double> m_numericRating;
    std::optional<int> m_numericYear;
    QString m_displayTitle;
    QString m_monogram;
    std::optional<QString> m_formattedRating;
    std::optional<QString> m_displayYear;
};

using VodItemPtr = std::shared_ptr<const VodItem>;
using VodItemList = std::vector<VodItemPtr>;
using VodItemListPtr = std::shared_ptr<const VodItemList>;

} // namespace nimbral
