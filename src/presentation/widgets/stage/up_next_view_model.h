#pragma once

#include "presentation/widgets/stage/stage_inputs.h"

#include <QObject>
#include <QString>
#include <QtQmlIntegration>
#include <functional>

namespace nimbral {

class AppLocalizations;

// Both cards' texts, variant, thumbnail and width limits. Thumbnail sizes are 0 without a thumbnail.
struct UpNextState {
    Q_GADGET
    QML_VALUE_TYPE(upNextState)
    Q_PROPERTY(bool full MEMBER full)
    Q_PROPERTY(bool compact MEMBER compact)
    Q_PROPERTY(QString kicker MEMBER kicker)
    Q_PROPERTY(QString title MEMBER title)
    Q_PROPERTY(QString playLabel MEMBER playLabel)
    Q_PROPERTY(QString dismissTooltip MEMBER dismissTooltip)
    Q_PROPERTY(QString countdownText MEMBER countdownText)
    Q_PROPERTY(QString playNowLabel MEMBER playNowLabel)
    Q_PROPERTY(QString cancelLabel MEMBER cancelLabel)
    Q_PROPERTY(QString thumbnailUrl MEMBER thumbnailUrl)
    Q_PROPERTY(QString thumbnailSource MEMBER thumbnailSource)
    Q_PROPERTY(int thumbnailWidth MEMBER thumbnailWidth)
    Q_PROPERTY(int thumbnailHeight MEMBER thumbnailHeight)
    Q_PROPERTY(double thumbnailRadius MEMBER thumbnailRadius)
    Q_PROPERTY(double promptThumbnailGap MEMBER promptThumbnailGap)
    Q_PROPERTY(double countdownThumbnailGap MEMBER countdownThumbnailGap)
    Q_PROPERTY(double promptMinWidth MEMBER promptMinWidth)
    Q_PROPERTY(double promptMaxWidth MEMBER promptMaxWidth)
    Q_PROPERTY(double countdownMinWidth MEMBER countdownMinWidth)
    Q_PROPERTY(double countdownMaxWidth MEMBER countdownMaxWidth)
    Q_PROPERTY(bool countdownWide MEMBER countdownWide)
    Q_PROPERTY(QString promptAnimKey MEMBER promptAnimKey)
    Q_PROPERTY(QString countdownAnimKey MEMBER countdownAnimKey)
    Q_PROPERTY(QString imageKey MEMBER imageKey)

public:
    bool full = false;
    bool compact = false;
    QString kicker;
    QString title;
    QString playLabel;
    QString dismissTooltip;
    QString countdownText;
    QString playNowLabel;
    QString cancelLabel;
    QString thumbnailUrl;
    QString thumbnailSource; // the still as an image://art source, "" without one
    int thumbnailWidth = 0;
    int thumbnailHeight = 0;
    double thumbnailRadius = 7;
    double promptThumbnailGap = 16;
    double countdownThumbnailGap = 16;
    double promptMinWidth = 0;
    double promptMaxWidth = 0;
    double countdownMinWidth = 0;
    double countdownMaxWidth = 0;
    bool countdownWide = true;
    QString promptAnimKey;
    QString countdownAnimKey;
    QString imageKey;

    bool operator==(const UpNextState &) const = default;
};

struct UpNextInputs {
    const StageInputs &stage;
    double stageWidth = 0;
    double stageHeight = 0;
    double textScale = 1; // already clamped to 1.0 .. 1.5
    bool compact = false; // the layout's card compact flag
};

UpNextState computeUpNext(const UpNextInputs &in, const AppLocalizations &l10n);

struct UpNextActions {
    std::function<void()> requestStageFocus;
    std::function<void()> playNextEpisode;
    std::function<void()> dismissUpNextPrompt;
    std::function<void()> cancelNextEpisodeCountdown;
};

// The up-next prompt and the countdown card for QML; the stage view model recomputes the state and says
// when each card is shown.
class UpNextViewModel : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("The stage view model owns its up-next cards.")
    Q_PROPERTY(nimbral::UpNextState state READ state NOTIFY stateChanged)

public:
    explicit UpNextViewModel(UpNextActions actions, QObject *parent = nullptr);

    const UpNextState &state() const { return m_state; }
    void setState(UpNextState state);

    // The prompt gives the stage the focus first; the countdown card's buttons call straight through.
    Q_INVOKABLE void play();
    Q_INVOKABLE void dismiss();
    Q_INVOKABLE void playNow();
    Q_INVOKABLE void cancel();

signals:
    void stateChanged();

private:
    UpNextActions m_actions;
    UpNextState m_state;
};

} // namespace nimbral
