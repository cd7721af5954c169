#pragma once

#include "domain/models/saved_source_record.h"

#include <QString>
#include <optional>
#include <vector>

namespace nimbral {

// What the vault's index file holds: the remembered sources with valid ids, in file order, and the id
// selected when it was saved (which need not name one of them).
struct PersistedVaultIndex {
    std::vector<SavedSourceRecord> sources;
    std::optional<QString> selectedSourceId;
};

} // namespace nimbral
