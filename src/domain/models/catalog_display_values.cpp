/*
 * Derives the texts and numbers by which a catalogue entry is shown, searched and sorted,
 * collecting the new texts in one TextBlock that is filled under indexes first and read back only
 * after finish().
 */
#include "domain/models/catalog_display_values.h"

#include "core/text/text.h"
#include "core/text/text_block.h"
#include "domain/models/channel.h"
#include "domain/models/media_rating_formatter.h"
#include "domain/models/media_title_cleaner.h"
#include "domain/models/release_year.h"

namespace nimbral {

CatalogDisplayValues CatalogDisplayValues::derive(const QString &name, std::initializer_list<QStringView> searchPieces,
                                                  const std::optional<QString> &yearText,
                                                  const std::optional<QString> &rating) {
    text::TextBlock texts;
    const int normalizedName = texts.addLowerCaseOf(-1, name);
    bool first = true;
    for (const QStringView piece : searchPieces) {
        if (!first) texts.append(u" ");
        first = false;
        texts.appendLowerCase(piece);
    }
    const int searchText = texts.endText();
    const QStringView displayTitle = MediaTitleCleaner::cleanDisplayTitleView(name);
    // This compares addresses, not characters: a view with the start and length of the name is the
    // whole name, which is then shared instead of copied. The length counts because a title cut
    // only at its end still starts at the same address.
    const bool displaysName = displayTitle.utf16() == QStringView(name).utf16() && displayTitle.size() == name.size();
    const int displayTitleText = displaysName ? -1 : texts.add(displayTitle);
    texts.finish();
    return CatalogDisplayValues{
        .normalizedName = normalizedName < 0 ? name : texts.text(normalizedName),
        .searchText = texts.text(searchText),
        .displayTitle = displayTitleText < 0 ? name : texts.text(displayTitleText),
        .monogram = Channel::buildMonogram(displayTitle),
        .numericYear = findReleaseYear(text::optionalView(yearText), name),
        .numericRating = MediaRatingFormatter::parsePositiveRating(rating),
        .formattedRating = MediaRatingFormatter::formatOneDecimal(rating),
    };
}

} // namespace nimbral
