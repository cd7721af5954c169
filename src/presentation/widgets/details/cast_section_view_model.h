#pragma once

#include "presentation/widgets/details/cast_photo_split.h"
#include "presentation/widgets/details/cast_pill_model.h"
#include "presentation/widgets/details/cast_portrait_model.h"
#include "presentation/widgets/details/cast_row_geometry.h"
#include "presentation/widgets/details/cast_section_rules.h"

#include <QMetaType>
#include <QObject>
#include <QVariantList>
#include <QtQmlIntegration>
#include <memory>

namespace nimbral {

class ArtworkCache;
class L10nBridge;

// What the cast and information section shows besides its portraits.
struct CastSectionState {
    Q_GADGET
    QML_VALUE_TYPE(castSectionState)
    Q_PROPERTY(bool hasAnyContent MEMBER hasAnyContent CONSTANT)
    Q_PROPERTY(bool castShown MEMBER castShown CONSTANT)
    Q_PROPERTY(QString castTitle MEMBER castTitle CONSTANT)
    Q_PROPERTY(QString countText MEMBER countText CONSTANT)
    Q_PROPERTY(bool portraitsShown MEMBER portraitsShown CONSTANT)
    Q_PROPERTY(bool anyCharacter MEMBER anyCharacter CONSTANT)
    Q_PROPERTY(bool pillsShown MEMBER pillsShown CONSTANT)
    Q_PROPERTY(QString morePillsText MEMBER morePillsText CONSTANT)
    Q_PROPERTY(bool arrowsShown MEMBER arrowsShown CONSTANT)
    Q_PROPERTY(bool previousEnabled MEMBER previousEnabled CONSTANT)
    Q_PROPERTY(bool nextEnabled MEMBER nextEnabled CONSTANT)
    Q_PROPERTY(QString previousTooltip MEMBER previousTooltip CONSTANT)
    Q_PROPERTY(QString nextTooltip MEMBER nextTooltip CONSTANT)
    Q_PROPERTY(QVariantList infoItems MEMBER infoItems CONSTANT)
    Q_PROPERTY(bool mediaShown MEMBER mediaShown CONSTANT)
    Q_PROPERTY(bool mediaExpanded MEMBER mediaExpanded CONSTANT)
    Q_PROPERTY(QString mediaTitle MEMBER mediaTitle CONSTANT)
    Q_PROPERTY(QVariantList chips MEMBER chips CONSTANT)

public:
    bool hasAnyContent = false;
    bool castShown = false;
    QString castTitle;
    QString countText; // portraits and pills together, plain digits
    bool portraitsShown = false;
    bool anyCharacter = false; // a portrait has a character line
    bool pillsShown = false;
    QString morePillsText; // "+N more" for the pills past the shown ones, "" when all show
    bool arrowsShown = false;
    bool previousEnabled = false;
    bool nextEnabled = false;
    QString previousTooltip;
    QString nextTooltip;
    QVariantList infoItems;
    bool mediaShown = false;
    bool mediaExpanded = false;
    QString mediaTitle;
    QVariantList chips; // only while the panel is open

    bool operator==(const CastSectionState &) const = default;
};

// The cast and information section under a details hero. It keeps, between rebuilds, the photo address
// last used per cast index with the indexes whose photo failed, whether the media panel is open, and the
// row's scroll flags; everything else follows from the inputs on each rebuild. Of a cast of any length it
// holds the first text::kKeptCastMembers members, lays out at most text::kShownCastPills pills and counts the
// rest in one more pill; a failed photo moves its member at a cost that does not grow with the cast.
// Every portrait hands out its photo, and the row builds only those in view, so a portrait loads whether the user
// brought it into view, another's failure slid it in or a later lookup added it. What stops a cast of failing
// photos from walking the row through itself is how far the row may slide by itself: between two acts of the user
// at most a screenful of failed members leave it (a wider row adds the portraits it shows more, a lookup one for
// each portrait it adds); a failure past that keeps its place until the user next moves the row, one under a
// resting pointer until the pointer leaves, and one on the focused portrait until the focus moves on, so the row
// never slides under the user and the keyboard's focus never goes with a portrait. UI thread only.
class CastSectionViewModel : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Details pages build their cast section view models.")
    Q_PROPERTY(nimbral::CastSectionState state READ state NOTIFY stateChanged)
    Q_PROPERTY(nimbral::CastPortraitModel *portraits READ portraits CONSTANT)
    Q_PROPERTY(nimbral::CastPillModel *pills READ pills CONSTANT)
    Q_PROPERTY(double devicePixelRatio READ devicePixelRatio WRITE setDevicePixelRatio NOTIFY devicePixelRatioChanged)

public:
    // The cache, when given, lets photos that are decoded already show without a fade.
    explicit CastSectionViewModel(L10nBridge &l10n, std::shared_ptr<ArtworkCache> cache = {},
                                  QObject *parent = nullptr);

    const CastSectionState &state() const { return m_state; }
    CastPortraitModel *portraits() { return &m_portraits; }
    CastPillModel *pills() { return &m_pills; }
    const CastPhotoBook &photoBook() const { return m_book; }
    double devicePixelRatio() const { return m_devicePixelRatio; }
    void setDevicePixelRatio(double ratio);

    // New inputs: a different cast clears the photo book and the scroll flags and asks the row back to its
    // start; a new director, release date, resolution or codec closes the media panel.
    void setInputs(CastSectionInputs inputs);

    // The content's width (negative or infinite: unbounded) and the window's.
    Q_INVOKABLE void setLayoutWidth(double contentWidth, double windowWidth);
    // The member leaves the portraits for the pills; it keeps its place while the pointer rests on the row, or when
    // the row has slid by itself as far as it may.
    Q_INVOKABLE void markPhotoFailed(int castIndex);
    // The pointer entered or left the portrait row: failures held under it leave once it goes.
    Q_INVOKABLE void setPointerOverRow(bool over);
    // The portrait of that cast index has the keyboard's focus (-1: none has). The one that had it leaves now if
    // its photo failed, unless the pointer rests on the row.
    Q_INVOKABLE void setFocusedPortrait(int castIndex);
    // The user moved the row (wheel, drag, arrows, a portrait focused): it may slide by itself a screenful again.
    Q_INVOKABLE void userMovedRow();
    Q_INVOKABLE void toggleMediaInfo();
    // The measured row: its offset from the start and its largest offset.
    Q_INVOKABLE void updateScrollMetrics(double offset, double maxOffset);
    // The row detached: the arrows fall back to the overflow rule.
    Q_INVOKABLE void forgetScrollMetrics();
    // Offsets from the row's start; -1 when the row stays.
    Q_INVOKABLE double wheelTarget(double offset, double maxOffset, double dx, double dy) const;
    Q_INVOKABLE double arrowTarget(double offset, double maxOffset, bool forward) const;
    // The row's height for the state's `anyCharacter`, given by the view so that its binding follows the state.
    Q_INVOKABLE double rowHeight(bool anyCharacter, double textScale) const;
    Q_INVOKABLE int photoDecodeWidth() const;

signals:
    void stateChanged();
    void devicePixelRatioChanged();
    // The cast changed: the row goes back to its start.
    void rowResetRequested();
    // New inputs were applied: the row's metrics are worth measuring again after the frame.
    void inputsApplied();

private:
    // Returns how many portraits joined a cast that stayed.
    int _rebuildCast(bool newCast);
    void _moveToPills(int castIndex);
    // Up to a screenful of moves, less those made since; held failures use them once the pointer is away.
    void _allowMoves(int moves);
    void _recompute();

    L10nBridge &m_l10n;
    std::shared_ptr<ArtworkCache> m_cache;
    CastSectionInputs m_inputs;
    CastPhotoBook m_book;
    int m_pillTotal = 0;
    int m_portraitsWithCharacter = 0;
    bool m_pointerOverRow = false;
    int m_focusedCastIndex = -1;
    int m_movesLeft = 0;      // failed members the row may still let go before the user acts
    int m_shownPortraits = 1; // how many portraits the row shows at once
    bool _mediaInfoExpanded = false;
    bool _canScrollCastBack = false;
    bool _canScrollCastForward = false;
    bool m_metricsKnown = false;
    std::optional<double> m_contentWidth;
    double m_windowWidth = 0;
    double m_devicePixelRatio = 1;
    CastPortraitModel m_portraits;
    CastPillModel m_pills;
    CastSectionState m_state;
};

} // namespace nimbral

Q_DECLARE_METATYPE(nimbral::CastSectionState)
