#pragma once

#include <QHashFunctions>
#include <QString>
#include <cstdint>
#include <optional>

namespace nimbral {

// One audio or subtitle track as the player lists it. Identity is the player's id plus the off flag, so a
// track whose title or codec the player refines later still counts as the same selection.
class MediaTrackInfo {
public:
    MediaTrackInfo(QString id, std::optional<QString> title = std::nullopt,
                   std::optional<QString> language = std::nullopt, std::optional<QString> codec = std::nullopt,
                   std::optional<int64_t> channels = std::nullopt, bool isDisabled = false)
        : m_id(std::move(id)), m_title(std::move(title)), m_language(std::move(language)), m_codec(std::move(codec)),
          m_channels(channels), m_isDisabled(isDisabled) {}

    // The entry the engine puts first in every subtitle list.
    static MediaTrackInfo subtitlesOff();

    const QString &id() const { return m_id; }
    const std::optional<QString> &title() const { return m_title; }
    const std::optional<QString> &language() const { return m_language; }
    const std::optional<QString> &codec() const { return m_codec; }
    const std::optional<int64_t> &channels() const { return m_channels; }
    bool isDisabled() const { return m_isDisabled; }

    // "Disabled (Off)" for the off entry; else title, language, codec and "<n>ch" joined by " • ",
    // or "Track <id>" when none of them is known. The language preference is matched against this form.
    QString displayLabel() const;
    // displayLabel with the title isolated (text::isolateBidi), so an override in a stream's track title
    // cannot reorder the language and codec after it: the form to show.
    QString shownLabel() const;

    friend bool operator==(const MediaTrackInfo &a, const MediaTrackInfo &b) {
        return a.m_id == b.m_id && a.m_isDisabled == b.m_isDisabled;
    }

private:
    QString _label(bool isolateTitle) const;

    QString m_id;
    std::optional<QString> m_title;
    std::optional<QString> m_language;
    std::optional<QString> m_codec;
    std::optional<int64_t> m_channels;
    bool m_isDisabled;
};

inline size_t qHash(const MediaTrackInfo &track, size_t seed = 0) {
    return qHashMulti(seed, track.id(), track.isDisabled());
}

} // namespace nimbral
