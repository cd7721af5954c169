#pragma once

#include "application/continue_watching_rules.h"
#include "presentation/widgets/home/continue_watching_card.h"

#include <QAbstractListModel>
#include <QCoro/QCoroTask>
#include <QString>
#include <QtQmlIntegration>
#include <vector>

namespace nimbral {

class AppLocalizations;
class PlayerController;

struct ContinueWatchingTexts {
    Q_GADGET
    QML_VALUE_TYPE(continueWatchingTexts)
    Q_PROPERTY(QString count MEMBER count CONSTANT)
    Q_PROPERTY(QString resume MEMBER resume CONSTANT)
    Q_PROPERTY(QString startOver MEMBER startOver CONSTANT)
    Q_PROPERTY(QString restartTooltip MEMBER restartTooltip CONSTANT)
    Q_PROPERTY(QString removeTooltip MEMBER removeTooltip CONSTANT)

public:
    QString count;
    QString resume;
    QString startOver;
    QString restartTooltip;
    QString removeTooltip;

    bool operator==(const ContinueWatchingTexts &) const = default;
};

// The cards of one continue-watching shelf, and the shelf's actions.
//
// Reuse: the owner (a pane's view model) makes one model per shelf with the controller, and calls
// setEntries with the entries to show (in the order to show them) and the current message table on each
// of its recomputes. The QML side is ContinueWatchingShelf.qml with this model as `entries` and the
// shelf's heading as `title`; an empty model shows nothing at all. Cards are updated in place, moved,
// inserted or removed by content key, never reset, so the strip keeps its offset and each card its hover.
// Resume, start over and remove go to the controller without waiting; its notification brings the new
// list. UI thread only.
class ContinueWatchingModel : public QAbstractListModel {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("A pane's view model owns its continue-watching shelf.")
    Q_PROPERTY(nimbral::ContinueWatchingTexts texts READ texts NOTIFY textsChanged)
    Q_PROPERTY(int count READ count NOTIFY countChanged)
    // The strip's offset from its start. It lives here because a pane drops its strip while a search hides
    // the shelf, and each shelf (dashboard, movies, series) keeps its own.
    Q_PROPERTY(double stripOffset READ stripOffset WRITE setStripOffset NOTIFY stripOffsetChanged)

public:
    enum Role {
        KeyRole = Qt::UserRole + 1,
        HeadingRole,
        SubtitleRole,
        BadgeRole,
        SummaryRole,
        ProgressRole,
        IsEpisodeRole,
        PosterSourceRole,
    };
    Q_ENUM(Role)

    // The controller must outlive the model.
    explicit ContinueWatchingModel(PlayerController &controller, QObject *parent = nullptr);

    int rowCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;

    void setEntries(const ContinueWatchingList &entries, const AppLocalizations &l10n);

    int count() const { return static_cast<int>(m_cards.size()); }
    const ContinueWatchingTexts &texts() const { return m_texts; }
    const ContinueWatchingCard *cardAt(int row) const;

    double stripOffset() const { return m_stripOffset; }
    void setStripOffset(double offset);

    // Layout of the shelf for QML: the strip's height at a text scale, a card's width inside the frame,
    // and where a wheel event moves the strip (a negative value: it stays).
    Q_INVOKABLE int stripHeight(double textScale) const;
    Q_INVOKABLE double cardWidth(double availableWidth) const;
    Q_INVOKABLE double wheelTarget(double offset, double dx, double dy, double minOffset, double maxOffset) const;

    Q_INVOKABLE void resume(const QString &key);
    Q_INVOKABLE void startOver(const QString &key);
    Q_INVOKABLE void remove(const QString &key);

signals:
    void textsChanged();
    void countChanged();
    void stripOffsetChanged();

private:
    int _rowOf(const QString &key, int from = 0) const;
    const ContinueWatchingEntry *_entryOf(const QString &key) const;
    void _run(QCoro::Task<> task, const QString &action);

    PlayerController &m_controller;
    std::vector<ContinueWatchingCard> m_cards;
    ContinueWatchingList m_entries;
    ContinueWatchingTexts m_texts;
    double m_stripOffset = 0;
};

} // namespace nimbral
