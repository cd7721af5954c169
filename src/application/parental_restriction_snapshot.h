#pragma once

#include "domain/models/channel.h"
#include "domain/models/content_section.h"
#include "domain/models/playlist_document.h"
#include "domain/models/series_item.h"
#include "domain/models/vod_item.h"

#include <QString>
#include <QStringList>
#include <QStringView>

namespace nimbral {

// What parental control hides, over state it borrows: the controller answers through it from its own fields
// and a snapshot from its copies, so the two can never hide different items.
class ParentalRestrictionRule {
public:
    // `lockedCategoryKeys` must outlive the rule.
    ParentalRestrictionRule(bool restricts, bool blockAdultCategories, const IdSet &lockedCategoryKeys)
        : m_restricts(restricts), m_blockAdultCategories(blockAdultCategories),
          m_lockedCategoryKeys(lockedCategoryKeys) {}

    // Active and locked: only then is any item hidden.
    bool restricts() const { return m_restricts; }

    // Whatever the session: the id is not built-in and its key is in the locked set.
    bool isCategoryManuallyLocked(ContentSection section, QStringView categoryId) const;
    // A category by its id and name, whatever the session: manually locked, or named as adult content while
    // adult blocking is on. Built-in ids never lock.
    bool locksCategory(ContentSection section, QStringView categoryId, QStringView categoryName) const;

    bool isChannelRestricted(const Channel &channel) const;
    bool isMovieRestricted(const VodItem &movie) const;
    bool isSeriesRestricted(const SeriesItem &series) const;

private:
    bool isItemRestricted(ContentSection section, QStringView category, QStringView name) const;

    bool m_restricts;
    bool m_blockAdultCategories;
    const IdSet &m_lockedCategoryKeys;
};

// The rule frozen as a value: the controller takes one on the UI thread and hands it to work that runs
// elsewhere (the global search scans on a worker). The three item tests give the controller's answers for
// the moment the snapshot was taken.
class ParentalRestrictionSnapshot {
public:
    struct Fields {
        bool parentalControlActive = false; // enabled with a configured PIN
        bool sessionUnlocked = false;       // the PIN was entered in this run
        bool blockAdultCategories = false;
        IdSet lockedCategoryKeys{}; // "<section name>:<category id>" of the active source
    };

    ParentalRestrictionSnapshot() = default;
    explicit ParentalRestrictionSnapshot(Fields fields) : m_fields(std::move(fields)) {}

    const Fields &fields() const { return m_fields; }

    // Active and locked: only then is anything hidden.
    bool restricts() const { return m_fields.parentalControlActive && !m_fields.sessionUnlocked; }
    bool blocksAdultContent() const { return m_fields.blockAdultCategories; }

    // Whatever the session: the id is not built-in and its key is in the locked set.
    bool isCategoryManuallyLocked(ContentSection section, QStringView categoryId) const;
    // Every id for which isCategoryManuallyLocked holds in that section, in the order of the locked set; for
    // work over many categories that would otherwise test each one.
    QStringList manuallyLockedCategoryIds(ContentSection section) const;

    bool isChannelRestricted(const Channel &channel) const;
    bool isMovieRestricted(const VodItem &movie) const;
    bool isSeriesRestricted(const SeriesItem &series) const;

    // Whether both hide exactly the same items of any document (conservative: a reordered locked set counts as
    // different).
    bool hidesSameAs(const ParentalRestrictionSnapshot &other) const;

    // The section's name, ":", then the id unchanged; the TV guide shares the key of live TV.
    static QString categoryLockKey(ContentSection section, QStringView categoryId);
    // "__all__", "__favorites__" and "__recent__": never locked.
    static bool isBuiltInCategoryId(QStringView categoryId);

private:
    ParentalRestrictionRule rule() const {
        return ParentalRestrictionRule(restricts(), m_fields.blockAdultCategories, m_fields.lockedCategoryKeys);
    }

    Fields m_fields;
};

} // namespace nimbral
