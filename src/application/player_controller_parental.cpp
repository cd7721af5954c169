/*
 * Answers which categories, channels, films and series are locked or restricted, and carries out
 * the changes to that protection. The tests draw on the playback preferences, the set of locked
 * category keys and the session's unlocked flag. Control counts as active only when it is switched
 * on and the stored PIN is in hashed form. Each operation changes its flag, preference or key
 * first, then recomputes the sections where the outcome can differ, and emits changed last, so
 * listeners find the new lists in place.
 */
#include "application/player_controller.h"
#include "core/text/text.h"
#include "domain/models/parental_control_policy.h"
#include "domain/models/parental_pin.h"

namespace nimbral {

namespace {

const QString kAllCategoryId = QStringLiteral("__all__");

// The name the document's list of that section gives the category; the id itself when it has none.
QStringView categoryNameIn(const PlaylistDocumentPtr &document, ContentSection section, const QString &categoryId) {
    // Live TV and the guide share the channel categories; films and series have lists of their
    // own. The result is a view, so it must be used while the document and the id passed in still
    // exist.
    if (!document) return categoryId;
    const PlaylistCategoryList *categories = &document->channelCategories();
    if (section == ContentSection::movies) categories = &document->movieCategories();
    if (section == ContentSection::series) categories = &document->seriesCategories();
    for (const PlaylistCategoryPtr &category : *categories) {
        if (category->id() == categoryId) return category->name();
    }
    return categoryId;
}

} // namespace

// ----- Derived tests.

QString PlayerController::categoryLockKey(ContentSection section, QStringView categoryId) {
    return ParentalRestrictionSnapshot::categoryLockKey(section, categoryId);
}

bool PlayerController::_hasParentalPinVerifier() const {
    const QString &stored = m_playbackPreferences.parentalPin();
    // These tests run often, so the form of the stored text is examined only when that text has
    // changed. Text and result must be updated together, or an old answer would be given for a new
    // PIN.
    if (stored != m_verifierMemoText) {
        m_verifierMemoText = stored;
        m_verifierMemoHolds = ParentalPin::isHashed(stored);
    }
    return m_verifierMemoHolds;
}

bool PlayerController::isParentalControlActive() const {
    // Being switched on without a hashed PIN counts as inactive: verifyParentalPin would refuse
    // every entry, and nobody could unlock the session.
    return m_playbackPreferences.parentalControlEnabled() && _hasParentalPinVerifier();
}

ParentalRestrictionRule PlayerController::_parentalRule() const {
    // Built anew for each question, so a change to the session, the preferences or the locked keys
    // takes effect at the next call.
    return ParentalRestrictionRule(_isParentalSessionRestricted(), m_playbackPreferences.parentalBlockAdultCategories(),
                                   m_lockedCategoryKeys);
}

ParentalRestrictionSnapshot PlayerController::parentalRestrictionSnapshot() const {
    ParentalRestrictionSnapshot::Fields fields;
    fields.parentalControlActive = isParentalControlActive();
    fields.sessionUnlocked = m_isParentalSessionUnlocked;
    fields.blockAdultCategories = m_playbackPreferences.parentalBlockAdultCategories();
    fields.lockedCategoryKeys = m_lockedCategoryKeys;
    return ParentalRestrictionSnapshot(std::move(fields));
}

bool PlayerController::isCategoryManuallyLocked(ContentSection section, const QString &categoryId) const {
    return _parentalRule().isCategoryManuallyLocked(section, categoryId);
}

bool PlayerController::isCategoryLockedById(ContentSection section, const QString &categoryId) const {
    // Callers here have only an id, but the rule also takes the category's name, so it is looked
    // up in the current playlist.
    return isParentalControlActive() &&
           _parentalRule().locksCategory(section, categoryId, categoryNameIn(m_playlist, section, categoryId));
}

bool PlayerController::isCategoryLocked(ContentSection section, const PlaylistCategory &category) const {
    // Virtual categories are never reported as locked by this test, whatever the rule would say of
    // their name.
    return isParentalControlActive() && !category.isVirtual() &&
           _parentalRule().locksCategory(section, category.id(), category.name());
}

bool PlayerController::isCategoryAccessRestricted(ContentSection section, const PlaylistCategory &category) const {
    // Locked and restricted differ: in an unlocked session this is false even where
    // isCategoryLocked is true.
    return isCategoryLocked(section, category) && !m_isParentalSessionUnlocked;
}

bool PlayerController::isChannelRestricted(const Channel &channel) const {
    return _parentalRule().isChannelRestricted(channel);
}

bool PlayerController::isMovieRestricted(const VodItem &movie) const {
    return _parentalRule().isMovieRestricted(movie);
}

bool PlayerController::isSeriesRestricted(const SeriesItem &series) const {
    return _parentalRule().isSeriesRestricted(series);
}

// ----- PIN operations.

bool PlayerController::verifyParentalPin(QStringView pin) const {
    return _hasParentalPinVerifier() && ParentalPin::verify(m_playbackPreferences.parentalPin(), pin);
}

QCoro::Task<bool> PlayerController::enableParentalControl(QString pin) {
    // Decided before anything changes: enabling replaces the PIN without asking for the current one.
    if (_isParentalSessionRestricted()) co_return false;
    // Spaces around the PIN are dropped before the format check, and the hash is made from the
    // trimmed text.
    const QString trimmed = text::trim(pin);
    if (!ParentalControlPolicy::isValidPinFormat(trimmed)) co_return false;
    PlaybackPreferences::Changes changes;
    changes.parentalControlEnabled = true;
    changes.parentalPin = ParentalPin::hash(trimmed);
    changes.parentalBlockAdultCategories = true;
    co_await _switchParentalControl(m_playbackPreferences.copyWith(changes));
    co_return true;
}

QCoro::Task<bool> PlayerController::changeParentalPin(QString currentPin, QString newPin) {
    const QString trimmed = text::trim(newPin);
    // A wrong current PIN and a badly formed new one both give false, so the caller cannot tell
    // them apart.
    if (!verifyParentalPin(currentPin) || !ParentalControlPolicy::isValidPinFormat(trimmed)) co_return false;
    PlaybackPreferences::Changes changes;
    changes.parentalPin = ParentalPin::hash(trimmed);
    // Goes past _switchParentalControl: a new PIN alters neither the session's unlocked flag nor
    // which categories are locked, so no section is recomputed.
    co_await _applyPlaybackPreferences(m_playbackPreferences.copyWith(changes));
    co_return true;
}

QCoro::Task<bool> PlayerController::disableParentalControl(QString pin) {
    if (!verifyParentalPin(pin)) co_return false;
    PlaybackPreferences::Changes changes;
    // Only the switch is turned off; the stored PIN, the adult setting and the locked categories
    // remain.
    changes.parentalControlEnabled = false;
    co_await _switchParentalControl(m_playbackPreferences.copyWith(changes));
    co_return true;
}

QCoro::Task<> PlayerController::_switchParentalControl(PlaybackPreferences preferences) {
    const std::weak_ptr<bool> alive = m_alive;
    // Cleared before the suspension, so that control just switched on never meets an unlocked flag
    // left from an earlier session.
    m_isParentalSessionUnlocked = false;
    co_await _applyPlaybackPreferences(std::move(preferences));
    if (alive.expired()) co_return;
    // Comes after the preferences are applied, because the tests behind the lists read them.
    _recomputeAllSections();
    emit changed();
}

bool PlayerController::verifyAndUnlockParentalSession(QStringView pin) {
    if (!verifyParentalPin(pin)) return false;
    // The PIN is checked even in an unlocked session, so a wrong one still gives false; only the
    // recomputing and the signal are spared.
    if (m_isParentalSessionUnlocked) return true;
    m_isParentalSessionUnlocked = true;
    _recomputeAllSections();
    emit changed();
    return true;
}

void PlayerController::lockParentalSession() {
    if (!m_isParentalSessionUnlocked) return;
    // Must precede the tests below: isMovieRestricted and isSeriesRestricted take the session's
    // state into account.
    m_isParentalSessionUnlocked = false;
    // A selection that has just become locked falls back to all categories, so the view does not
    // stay inside it.
    if (isCategoryLockedById(ContentSection::liveTv, m_selectedLiveCategoryId))
        m_selectedLiveCategoryId = kAllCategoryId;
    if (isCategoryLockedById(ContentSection::tvGuide, m_selectedTvGuideCategoryId))
        m_selectedTvGuideCategoryId = kAllCategoryId;
    // Details of a restricted item close only where the selected category itself was locked.
    if (isCategoryLockedById(ContentSection::movies, m_selectedMovieCategoryId)) {
        m_selectedMovieCategoryId = kAllCategoryId;
        if (m_selectedMovie && isMovieRestricted(*m_selectedMovie)) _closeSelectedMovieInternal();
    }
    if (isCategoryLockedById(ContentSection::series, m_selectedSeriesCategoryId)) {
        m_selectedSeriesCategoryId = kAllCategoryId;
        if (m_selectedSeries && isSeriesRestricted(*m_selectedSeries)) _closeSelectedSeriesInternal();
    }
    _recomputeAllSections();
    emit changed();
}

// ----- Changes outside the PIN operations: refused while active and locked, or anyone could lift the
// protection without the PIN.

bool PlayerController::_refusesParentalPreferenceChange(const PlaybackPreferences &preferences) const {
    // Only three settings are guarded. In a locked session a changed volume or track preference
    // passes, while a changed switch, PIN or adult setting is refused.
    if (!_isParentalSessionRestricted()) return false;
    const PlaybackPreferences &current = m_playbackPreferences;
    return preferences.parentalControlEnabled() != current.parentalControlEnabled() ||
           preferences.parentalPin() != current.parentalPin() ||
           preferences.parentalBlockAdultCategories() != current.parentalBlockAdultCategories();
}

QCoro::Task<bool> PlayerController::setParentalBlockAdultCategories(bool block) {
    PlaybackPreferences::Changes changes;
    changes.parentalBlockAdultCategories = block;
    co_return co_await updatePlaybackPreferences(m_playbackPreferences.copyWith(changes));
}

QCoro::Task<bool> PlayerController::toggleCategoryLock(ContentSection section, QString categoryId) {
    // Built-in categories cannot be locked by hand, and a locked session may not alter the set.
    if (ParentalRestrictionSnapshot::isBuiltInCategoryId(categoryId) || _isParentalSessionRestricted()) co_return false;
    const QString key = categoryLockKey(section, categoryId);
    // Erasing doubles as the test: when nothing was removed, the category was not locked and is
    // added. The key includes the section, so the choice applies to that section's category.
    if (!m_lockedCategoryKeys.erase(key)) m_lockedCategoryKeys.insert(key);

    const std::weak_ptr<bool> alive = m_alive;
    co_await _persistActiveUserActivity();
    // Still true, because the lock had already been changed when the controller went away.
    if (alive.expired()) co_return true;
    _recomputeAllSections();
    emit changed();
    co_return true;
}

} // namespace nimbral
