#pragma once

#include <QString>
#include <QStringView>
#include <initializer_list>
#include <optional>

namespace nimbral {

// The display and sort values a movie or a series derives from its name, category and texts.
struct CatalogDisplayValues {
    QString normalizedName;
    QString searchText;
    QString displayTitle;
    QString monogram;
    std::optional<int> numericYear;
    std::optional<double> numericRating;
    std::optional<QString> formattedRating;

    // The search text is the lower-cased pieces joined by spaces; the year is looked for in yearText, then
    // in the name. A name that is already lower case is shared as the normalized name.
    static CatalogDisplayValues derive(const QString &name, std::initializer_list<QStringView> searchPieces,
                                       const std::optional<QString> &yearText, const std::optional<QString> &rating);
};

} // namespace nimbral
