/*
 * Keeps a shelf's cards in step with the entries it is handed and starts the playback actions
 * chosen on them. Each update builds the wanted cards first, then edits the current list towards
 * them with individual row signals, so views can keep their delegates. The full entries are stored
 * beside the cards, because an action arrives with just a content key and has to find its entry
 * again. Actions leave the cards untouched; the list changes when the owner next supplies entries.
 */
#include "presentation/widgets/home/continue_watching_model.h"

#include "application/player_controller.h"
#include "core/async/run_detached.h"
#include "core/logging/safe_logger.h"
#include "l10n/app_localizations.h"
#include "presentation/widgets/home/shelf_geometry.h"

namespace nimbral {

ContinueWatchingModel::ContinueWatchingModel(PlayerController &controller, QObject *parent)
    : QAbstractListModel(parent), m_controller(controller) {}

int ContinueWatchingModel::rowCount(const QModelIndex &parent) const {
    // The list is flat, so a valid parent, which would be a card, has no children.
    return parent.isValid() ? 0 : count();
}

QVariant ContinueWatchingModel::data(const QModelIndex &index, int role) const {
    // An invalid index has row -1, for which the lookup gives null.
    const ContinueWatchingCard *card = cardAt(index.row());
    if (!card || !index.isValid()) return {};
    switch (role) {
    case KeyRole: return card->key;
    case HeadingRole: return card->heading;
    case SubtitleRole: return card->subtitle;
    case BadgeRole: return card->badge;
    case SummaryRole: return card->summary;
    case ProgressRole: return card->progress;
    case IsEpisodeRole: return card->isEpisode;
    case PosterSourceRole: return card->posterSource;
    default: return {};
    }
}

// QML delegates bind to these names, so renaming one means changing the delegates too.
QHash<int, QByteArray> ContinueWatchingModel::roleNames() const {
    return {{KeyRole, "key"},
            {HeadingRole, "heading"},
            {SubtitleRole, "subtitle"},
            {BadgeRole, "badge"},
            {SummaryRole, "summary"},
            {ProgressRole, "progress"},
            {IsEpisodeRole, "isEpisode"},
            {PosterSourceRole, "posterSource"}};
}

const ContinueWatchingCard *ContinueWatchingModel::cardAt(int row) const {
    if (row < 0 || row >= count()) return nullptr;
    return &m_cards[static_cast<std::size_t>(row)];
}

// Searches from the given row onwards, which lets an update skip the rows it has already settled.
// Gives -1 when the key is not found there.
int ContinueWatchingModel::_rowOf(const QString &key, int from) const {
    for (int row = from; row < count(); ++row)
        if (m_cards[static_cast<std::size_t>(row)].key == key) return row;
    return -1;
}

// Going from A, B, C to C, D, A: B is removed, leaving A, C; C moves up to row 0; D is inserted at
// row 1; A is then already at row 2. Rows above the current one are final at every step.
void ContinueWatchingModel::setEntries(const ContinueWatchingList &entries, const AppLocalizations &l10n) {
    std::vector<ContinueWatchingCard> wanted;
    wanted.reserve(entries.size());
    QSet<QString> wantedKeys;
    for (const ContinueWatchingEntry &entry : entries) {
        wanted.push_back(continueWatchingCard(entry, l10n));
        wantedKeys.insert(entry.contentKey());
    }
    const int countBefore = count();

    // Cards that go, from the end so the rows before stay put.
    for (int row = count() - 1; row >= 0; --row) {
        if (wantedKeys.contains(m_cards[static_cast<std::size_t>(row)].key)) continue;
        // Qt requires each change to the vector to sit between its begin and end calls, so views
        // see the row numbers and the data change together.
        beginRemoveRows({}, row, row);
        m_cards.erase(m_cards.begin() + row);
        endRemoveRows();
    }
    // Then row by row: keep, move up from further down, or insert.
    for (int row = 0; row < static_cast<int>(wanted.size()); ++row) {
        const ContinueWatchingCard &card = wanted[static_cast<std::size_t>(row)];
        // Starting at the current row means a match is either in place or further down, so cards
        // only ever move up.
        const int found = _rowOf(card.key, row);
        if (found < 0) {
            beginInsertRows({}, row, row);
            m_cards.insert(m_cards.begin() + row, card);
            endInsertRows();
            continue;
        }
        if (found != row) {
            // For an upward move Qt takes the destination as the final row itself. A move onto its
            // own place is not allowed, which the check above rules out.
            beginMoveRows({}, found, found, {}, row);
            ContinueWatchingCard moved = std::move(m_cards[static_cast<std::size_t>(found)]);
            // Erasing first is fine because the target row lies before the erased one and keeps
            // its number.
            m_cards.erase(m_cards.begin() + found);
            m_cards.insert(m_cards.begin() + row, std::move(moved));
            endMoveRows();
        }
        // A kept or moved card may still have new progress or text in another language; comparing
        // whole cards limits the signal to rows that differ.
        if (m_cards[static_cast<std::size_t>(row)] != card) {
            m_cards[static_cast<std::size_t>(row)] = card;
            emit dataChanged(index(row), index(row));
        }
    }
    m_entries = entries;

    // The count is one of the texts, so a change in the number of cards also emits textsChanged.
    ContinueWatchingTexts texts{QString::number(count()), l10n.cwResumeButton(), l10n.cwStartOverButton(),
                                l10n.cwRestartTooltip(), l10n.cwRemoveTooltip()};
    if (texts != m_texts) {
        m_texts = std::move(texts);
        emit textsChanged();
    }
    // Compared once after all edits: replacing one card with another leaves the count equal and
    // emits nothing.
    if (count() != countBefore) emit countChanged();
}

void ContinueWatchingModel::setStripOffset(double offset) {
    // An unchanged offset emits nothing, which keeps a two-way binding from looping.
    if (offset == m_stripOffset) return;
    m_stripOffset = offset;
    emit stripOffsetChanged();
}

int ContinueWatchingModel::stripHeight(double textScale) const {
    return ShelfGeometry::stripHeight(textScale);
}

double ContinueWatchingModel::cardWidth(double availableWidth) const {
    return ShelfGeometry::cardWidth(availableWidth);
}

double ContinueWatchingModel::wheelTarget(double offset, double dx, double dy, double minOffset,
                                          double maxOffset) const {
    return ShelfGeometry::wheelTarget(offset, dx, dy, minOffset, maxOffset).value_or(-1);
}

// The pointer refers into the stored entries, so it holds only until the next setEntries; null
// means the key is not in the list.
const ContinueWatchingEntry *ContinueWatchingModel::_entryOf(const QString &key) const {
    for (const ContinueWatchingEntry &entry : m_entries)
        if (entry.contentKey() == key) return &entry;
    return nullptr;
}

void ContinueWatchingModel::_run(QCoro::Task<> task, const QString &action) {
    // The callback captures the controller's logger instead of the model, so a failure can still
    // be logged after the model is gone, provided the controller lives on.
    async::runDetached(std::move(task), [&log = m_controller.logger(), action](const QString &failure) {
        log.error(QStringLiteral("ContinueWatching"), action + QStringLiteral(" failed: ") + failure);
    });
}

void ContinueWatchingModel::resume(const QString &key) {
    // A key whose entry has already left the list starts nothing.
    if (const ContinueWatchingEntry *entry = _entryOf(key))
        _run(m_controller.resumeContinueWatching(*entry), QStringLiteral("Resuming"));
}

void ContinueWatchingModel::startOver(const QString &key) {
    if (const ContinueWatchingEntry *entry = _entryOf(key))
        _run(m_controller.playFromBeginningContinueWatching(*entry), QStringLiteral("Starting over"));
}

void ContinueWatchingModel::remove(const QString &key) {
    // The controller needs just the key here; the lookup serves to ignore keys no longer listed.
    if (_entryOf(key)) _run(m_controller.removeContinueWatching(key), QStringLiteral("Removing"));
}

} // namespace nimbral
