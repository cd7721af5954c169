#pragma once

#include <memory>
#include <span>
#include <string_view>

namespace nimbral {

class AppLocalizations;

struct CatalogueTable {
    std::u16string_view languageCode;
    std::shared_ptr<const AppLocalizations> (*create)();
};

// The tables built into the program, by language code in ascending order (generated from the
// catalogue's data files).
std::span<const CatalogueTable> catalogueTables();

// Languages of the catalogue whose table has not landed yet: none of them can be loaded.
std::span<const std::u16string_view> pendingCatalogueLanguages();

} // namespace nimbral
