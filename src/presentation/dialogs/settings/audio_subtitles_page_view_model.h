#pragma once

#include "domain/models/playback_preferences.h"
#include "presentation/dialogs/settings/audio_subtitles_page_state.h"

#include <QObject>
#include <QString>
#include <QVariant>
#include <QVariantList>
#include <QVariantMap>
#include <QtQmlIntegration>

namespace nimbral {

class SettingsWindowViewModel;

// The Audio & Subtitles page: the two language drop-downs, the subtitles switch, the size card and, while a
// channel is active, the current stream's tracks. Every change is one preferences update; nothing is kept
// here that the controller does not hold. UI thread only.
class AudioSubtitlesPageViewModel : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("The settings window owns its pages.")
    Q_PROPERTY(QVariantMap texts READ texts NOTIFY textsChanged)
    // {value, label} in table order; the labels are the same in every language.
    Q_PROPERTY(QVariantList languageEntries READ languageEntries CONSTANT)
    Q_PROPERTY(QVariantMap state READ stateMap NOTIFY stateChanged)

public:
    // The window is the parent and outlives the page.
    explicit AudioSubtitlesPageViewModel(SettingsWindowViewModel &window);

    QVariantMap texts() const { return m_texts; }
    QVariantList languageEntries() const;
    QVariantMap stateMap() const;
    const QString &audioLanguage() const { return m_audioLanguage; }
    const QString &subtitleLanguage() const { return m_subtitleLanguage; }
    bool subtitlesEnabled() const { return m_subtitlesEnabled; }
    const SubtitleSizeView &size() const { return m_size; }
    const CurrentTracksCard &tracks() const { return m_tracks; }

    // A change that carries no text is ignored.
    Q_INVOKABLE void setAudioLanguage(const QVariant &value);
    Q_INVOKABLE void setSubtitleLanguage(const QVariant &value);
    Q_INVOKABLE void setSubtitlesEnabled(bool enabled);
    // Each slider step and each chip.
    Q_INVOKABLE void setSubtitleSize(double size);
    Q_INVOKABLE void choosePreset(int index);
    // Over the tracks of the snapshot taken now; the page does not wait for the selector.
    Q_INVOKABLE void openAudioTracks();
    Q_INVOKABLE void openSubtitleTracks();

    void recompute();
    void rebuildTexts();

signals:
    void textsChanged();
    void stateChanged();

private:
    void _update(const PlaybackPreferences::Changes &changes, const QString &what);
    void _openTracks(bool audio);

    SettingsWindowViewModel &m_window;
    QVariantMap m_texts;
    QString m_audioLanguage;
    QString m_subtitleLanguage;
    bool m_subtitlesEnabled = true;
    SubtitleSizeView m_size;
    CurrentTracksCard m_tracks;
    bool m_computed = false;
};

} // namespace nimbral
