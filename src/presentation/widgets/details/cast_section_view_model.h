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
// rest in one more pill; a failed photo moves its member at a cost that does not grow with the cast. UI thread
// only.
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
    // The member leaves the portraits for the pills, or, while the pointer rests on the row, once it leaves.
    Q_INVOKABLE void markPhotoFailed(int castIndex);
    // The pointer entered or left the portrait row.
    Q_INVOKABLE void setPointerOverRow(bool over);
    // The row now shows from this offset (the user moved it, or it went back to its start): the portraits in
    // view may load their photos.
    Q_INVOKABLE void rowMoved(double offset);
    Q_INVOKABLE void toggleMediaInfo();
    // The measured row: its offset from the start and its largest offset.
    Q_INVOKABLE void updateScrollMetrics(double offset, double maxOffset);
    // The row detached: the arrows fall back to the overflow rule.
    Q_INVOKABLE void forgetScrollMetrics();
    // Offsets from the row's start; -1 when the row stays.
    Q_INVOKABLE double wheelTarget(double offset, double maxOffset, double dx, double dy) const;
    Q_INVOKABLE double arrowTarget(double offset, double maxOffset, bool forward) const;
    Q_INVOKABLE double rowHeight(double textScale) const;
    Q_INVOKABLE int photoDecodeWidth() const;

signals:
    void stateChanged();
    void devicePixelRatioChanged();
    // The cast changed: the row goes back to its start.
    void rowResetRequested();
    // New inputs were applied: the row's metrics are worth measuring again after the frame.
    void inputsApplied();

private:
    void _rebuildCast();
    void _moveToPills(int castIndex);
    void _revealShownPortraits();
    void _recompute();

    L10nBridge &m_l10n;
    std::shared_ptr<ArtworkCache> m_cache;
    CastSectionInputs m_inputs;
    CastPhotoBook m_book;
    int m_pillTotal = 0;
    int m_portraitsWithCharacter = 0;
    bool m_pointerOverRow = false;
    double m_rowOffset = 0;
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
