/*
 * Decides which categories, channels, movies and series parental control locks or hides. The rule
 * holds the logic and reads a borrowed set of lock keys; the snapshot owns its fields and forwards
 * its tests to a rule built over them for that call. Both go through categoryLockKey, so a key
 * stored in another form would not match.
 */
#include "application/parental_restriction_snapshot.h"

#include "domain/models/parental_control_policy.h"

namespace nimbral {

// ----- The rule.

bool ParentalRestrictionRule::isCategoryManuallyLocked(ContentSection section, QStringView categoryId) const {
    if (ParentalRestrictionSnapshot::isBuiltInCategoryId(categoryId)) return false;
    return m_lockedCategoryKeys.contains(ParentalRestrictionSnapshot::categoryLockKey(section, categoryId));
}

bool ParentalRestrictionRule::locksCategory(ContentSection section, QStringView categoryId,
                                            QStringView categoryName) const {
    // Needed although the manual test repeats it: without it a built-in id could still lock
    // through its name below.
    if (ParentalRestrictionSnapshot::isBuiltInCategoryId(categoryId)) return false;
    if (isCategoryManuallyLocked(section, categoryId)) return true;
    return m_blockAdultCategories && ParentalControlPolicy::isAdultText(categoryName);
}

bool ParentalRestrictionRule::isChannelRestricted(const Channel &channel) const {
    // The group text stands in for the category id, so a manual lock applies when its key was made
    // from that same text.
    return isItemRestricted(ContentSection::liveTv, channel.group(), channel.name());
}

bool ParentalRestrictionRule::isMovieRestricted(const VodItem &movie) const {
    return isItemRestricted(ContentSection::movies, movie.category(), movie.name());
}

bool ParentalRestrictionRule::isSeriesRestricted(const SeriesItem &series) const {
    return isItemRestricted(ContentSection::series, series.category(), series.name());
}

bool ParentalRestrictionRule::isItemRestricted(ContentSection section, QStringView category, QStringView name) const {
    // Unlike the category tests this depends on the session, and it spares the set lookup and text
    // checks while nothing is hidden.
    if (!m_restricts) return false;
    if (isCategoryManuallyLocked(section, category)) return true;
    // The item's own name counts too, so an item can be hidden inside a category that
    // locksCategory leaves open.
    return m_blockAdultCategories &&
           (ParentalControlPolicy::isAdultText(category) || ParentalControlPolicy::isAdultText(name));
}

// ----- The snapshot.

bool ParentalRestrictionSnapshot::isCategoryManuallyLocked(ContentSection section, QStringView categoryId) const {
    return rule().isCategoryManuallyLocked(section, categoryId);
}

QStringList ParentalRestrictionSnapshot::manuallyLockedCategoryIds(ContentSection section) const {
    // An empty id leaves just the section's name and colon; the TV guide thus lists the live TV
    // locks.
    const QString prefix = categoryLockKey(section, u"");
    QStringList ids;
    for (const QString &key : m_fields.lockedCategoryKeys) {
        if (!key.startsWith(prefix)) continue;
        // Cuts only the prefix, so an id containing a colon stays whole.
        const QStringView id = QStringView(key).sliced(prefix.size());
        if (!isBuiltInCategoryId(id)) ids.append(id.toString());
    }
    return ids;
}

bool ParentalRestrictionSnapshot::isChannelRestricted(const Channel &channel) const {
    return rule().isChannelRestricted(channel);
}

bool ParentalRestrictionSnapshot::isMovieRestricted(const VodItem &movie) const {
    return rule().isMovieRestricted(movie);
}

bool ParentalRestrictionSnapshot::isSeriesRestricted(const SeriesItem &series) const {
    return rule().isSeriesRestricted(series);
}

bool ParentalRestrictionSnapshot::hidesSameAs(const ParentalRestrictionSnapshot &other) const {
    if (restricts() != other.restricts()) return false;
    // Neither hides anything, so differing locks don't matter: control switched off equals an
    // unlocked session.
    if (!restricts()) return true;
    return m_fields.blockAdultCategories == other.m_fields.blockAdultCategories &&
           m_fields.lockedCategoryKeys == other.m_fields.lockedCategoryKeys;
}

QString ParentalRestrictionSnapshot::categoryLockKey(ContentSection section, QStringView categoryId) {
    const ContentSection keyed = section == ContentSection::tvGuide ? ContentSection::liveTv : section;
    QString key = kContentSectionTable.name(keyed);
    key += u':';
    key += categoryId;
    return key;
}

bool ParentalRestrictionSnapshot::isBuiltInCategoryId(QStringView categoryId) {
    return categoryId == u"__all__" || categoryId == u"__favorites__" || categoryId == u"__recent__";
}

} // namespace nimbral
