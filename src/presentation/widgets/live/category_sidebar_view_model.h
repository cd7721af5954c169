#pragma once

#include "domain/models/content_section.h"
#include "domain/models/ordered_map.h"
#include "presentation/posted_recompute.h"
#include "presentation/widgets/live/category_rows_model.h"
#include "presentation/widgets/live/section_scroll_memory.h"

#include <QObject>
#include <QString>
#include <QtQmlIntegration>
#include <functional>
#include <memory>
#include <optional>

namespace nimbral {

class L10nBridge;
class PlayerController;

struct CategorySidebarTexts {
    Q_GADGET
    QML_VALUE_TYPE(categorySidebarTexts)
    Q_PROPERTY(QString title MEMBER title CONSTANT)
    Q_PROPERTY(QString countBadge MEMBER countBadge CONSTANT)
    Q_PROPERTY(QString footerLabel MEMBER footerLabel CONSTANT)
    Q_PROPERTY(QString footerCount MEMBER footerCount CONSTANT)
    Q_PROPERTY(QString emptyMessage MEMBER emptyMessage CONSTANT)

public:
    QString title;
    QString countBadge;
    QString footerLabel;
    QString footerCount;
    QString emptyMessage;

    bool operator==(const CategorySidebarTexts &) const = default;
};

// The category sidebar of every section: the section's categories as tiles with their lock marks, the
// header count, the footer total, and the scroll position kept per section. A tile click goes to the
// choice callback (the home screen's, which asks for the PIN when needed); the lock toggle goes to the
// controller. Recomputes once per event-loop turn after a change, not while hidden. UI thread only.
class CategorySidebarViewModel : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("The home screen builds the category sidebar's view model.")
    Q_PROPERTY(nimbral::CategoryRowsModel *rows READ rows CONSTANT)
    Q_PROPERTY(nimbral::CategorySidebarTexts texts READ texts NOTIFY textsChanged)
    Q_PROPERTY(bool isEmpty READ isEmpty NOTIFY textsChanged)
    Q_PROPERTY(bool paneActive READ paneActive WRITE setPaneActive NOTIFY paneActiveChanged)

public:
    using SelectCategory = std::function<void(QString categoryId)>;

    CategorySidebarViewModel(PlayerController &controller, L10nBridge &l10n, SelectCategory onSelectCategory,
                             QObject *parent = nullptr);

    CategoryRowsModel *rows() { return &m_rows; }
    const CategorySidebarTexts &texts() const { return m_texts; }
    bool isEmpty() const { return m_rows.rowCount() == 0; }
    bool paneActive() const { return m_schedule.isActive(); }
    void setPaneActive(bool active);

    Q_INVOKABLE void selectRow(int row);
    Q_INVOKABLE void toggleLockRow(int row);
    // The tile list's offset, or a negative value while it is not attached to a scroll view.
    Q_INVOKABLE void setScrollOffset(double offset);
    // After layout: where the list must go, or a negative value to stay.
    Q_INVOKABLE double settleScroll(double currentOffset, double maxOffset, bool stillShown);

    void recompute();
    bool isRecomputePending() const { return m_schedule.isPending(); }
    const SectionScrollMemory &scrollMemory() const { return m_memory; }

signals:
    void textsChanged();
    void paneActiveChanged();
    void jumpToTop();
    // Call settleScroll once the next frame has laid the list out.
    void restoreAfterLayout();

private:
    // What a tile's state depends on besides its own category. While it holds, a new list from the controller
    // re-reads only the categories it made anew, not thousands of tiles on every played channel.
    struct TileInputs {
        ContentSection section = ContentSection::liveTv;
        QString selectedId;
        bool controlActive = false;
        bool unlocked = false;
        bool blockAdultCategories = false;
        OrderedSet<QString> lockedCategoryKeys;
        std::shared_ptr<const AppLocalizations> l10n; // held, so a later one never takes its address
        bool operator==(const TileInputs &) const = default;
    };
    TileInputs _tileInputs(ContentSection section) const;
    CategoryTileState _tileState(const PlaylistCategory &category, const TileInputs &inputs) const;

    PlaylistCategoryListPtr _categories(ContentSection section) const;
    const QString &_selectedId(ContentSection section) const;

    PlayerController &m_controller;
    L10nBridge &m_l10n;
    SelectCategory m_onSelectCategory;
    CategoryRowsModel m_rows;
    CategorySidebarTexts m_texts;
    SectionScrollMemory m_memory;
    ContentSection m_section = ContentSection::liveTv;
    std::optional<double> m_scrollOffset;
    std::optional<double> m_pendingTarget;
    std::optional<TileInputs> m_tileInputs; // of the tiles shown
    PostedRecompute m_schedule{*this, [this] { recompute(); }};
};

} // namespace nimbral
