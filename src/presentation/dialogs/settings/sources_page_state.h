#pragma once

#include "domain/models/saved_source_record.h"

#include <QString>
#include <cstdint>
#include <optional>
#include <vector>

namespace nimbral {

class AppLocalizations;

// What the Sources / Accounts page is built from, read from the controller and the window.
struct SourcesPageInputs {
    struct Counts {
        int64_t live = 0;
        int64_t movies = 0;
        int64_t series = 0;
    };

    std::vector<SavedSourceRecord> sources;
    std::optional<QString> activeSourceId;
    std::optional<SavedSourceRecord> activeRecord;
    // Present while a document is loaded.
    std::optional<Counts> counts;
    bool hasActiveDescriptor = false;
    bool isPlaylistLoading = false;
    bool isBackgroundRefreshing = false;
    std::optional<QString> busySourceId;
};

struct SourceCardState {
    QString sourceId;
    QString name;
    QString kindLabel;
    int kindGlyph = 0;
    QString origin;
    // Empty unless the card is active and a document is loaded.
    QString countsLine;
    bool isActive = false;
    bool isBusy = false;
    bool sessionOnly = false;

    bool operator==(const SourceCardState &) const = default;
};

struct SourcesPageState {
    bool showsRefresh = false;
    bool refreshing = false;
    QString refreshLabel;
    std::vector<SourceCardState> cards;
    bool showsGuideCard = false;
    QString guideSubtitle;

    bool operator==(const SourcesPageState &) const = default;
};

SourcesPageState computeSourcesPage(const SourcesPageInputs &inputs, const AppLocalizations &l10n);

} // namespace nimbral
