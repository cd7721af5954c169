#pragma once

#include "presentation/dialogs/track_selector/track_rows_model.h"

#include <QObject>
#include <QString>
#include <QtQmlIntegration>
#include <functional>

namespace nimbral {

// What the opener gives the dialog. Heading and explanation are English call-site texts.
struct TrackSelectorRequest {
    QString title;
    QString subtitle;
    int icon = 0; // GlyphItem::Glyph
    QList<MediaTrackInfo> tracks;
    std::optional<MediaTrackInfo> selectedTrack;
    std::function<void(const MediaTrackInfo &)> onSelected;
};

// The audio or subtitle track list. It shows the tracks as they were when it was opened and never talks
// to the player: a choice goes to the opener's callback, then the dialog closes through the opener's close.
class TrackSelectorViewModel : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("The dialog's opener builds its view model.")
    Q_PROPERTY(QString title READ title CONSTANT)
    Q_PROPERTY(QString subtitle READ subtitle CONSTANT)
    Q_PROPERTY(int icon READ icon CONSTANT)
    Q_PROPERTY(bool empty READ empty CONSTANT)
    Q_PROPERTY(QString emptyText READ emptyText CONSTANT)
    Q_PROPERTY(QString closeTooltip READ closeTooltip CONSTANT)
    Q_PROPERTY(nimbral::TrackRowsModel *rows READ rows CONSTANT)

public:
    TrackSelectorViewModel(TrackSelectorRequest request, std::function<void()> close, const AppLocalizations &l10n,
                           QObject *parent = nullptr);

    QString title() const { return m_title; }
    QString subtitle() const { return m_subtitle; }
    int icon() const { return m_icon; }
    bool empty() const { return m_rows.rowCount() == 0; }
    QString emptyText() const { return m_emptyText; }
    QString closeTooltip() const { return m_closeTooltip; }
    TrackRowsModel *rows() { return &m_rows; }

    // Reports the row's track, then closes; the selected row too.
    Q_INVOKABLE void choose(int row);
    // Closes without a choice.
    Q_INVOKABLE void close();

private:
    QString m_title;
    QString m_subtitle;
    int m_icon = 0;
    QString m_emptyText;
    QString m_closeTooltip;
    TrackRowsModel m_rows;
    std::function<void(const MediaTrackInfo &)> m_onSelected;
    std::function<void()> m_close;
    bool m_closed = false;
};

} // namespace nimbral
