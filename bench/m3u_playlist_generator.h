#pragma once

#include <QString>
#include <QStringView>
#include <array>
#include <cstdint>

// Provider-style M3U text for parser benchmarks: the m3u_plus shape that IPTV panels serve, with live
// channels, movies and series episodes, tvg attributes, groups, logos and an occasional "|" header suffix.
// Deterministic for a given entry count; every host is under ".invalid", so nothing here is reachable.
namespace nimbral::bench {

struct M3uPlaylistShape {
    int livePercent = 40;
    int moviePercent = 30; // the rest are series episodes
    int pipeHeaderPercent = 5;
};

class M3uPlaylistGenerator {
public:
    explicit M3uPlaylistGenerator(M3uPlaylistShape shape = {}) : m_shape(shape) {}

    QString generate(int entryCount) {
        m_state = 0x9E3779B97F4A7C15ULL;
        QString text;
        // About 250 units an entry; a reserve that falls short would copy the whole text once it is full.
        text.reserve(static_cast<qsizetype>(entryCount) * 256 + 256);
        text += u"#EXTM3U url-tvg=\"http://epg.example-provider.invalid/xmltv.php?username=u1&password=p1\"\n";
        for (int i = 0; i < entryCount; ++i) {
            const int kind = static_cast<int>(next() % 100);
            if (kind < m_shape.livePercent) {
                appendLive(text, i);
            } else if (kind < m_shape.livePercent + m_shape.moviePercent) {
                appendMovie(text, i);
            } else {
                appendEpisode(text, i);
            }
        }
        return text;
    }

    // Bytes of the text once written as UTF-8, the form playlists arrive in.
    static int64_t utf8Size(QStringView text) {
        int64_t bytes = 0;
        for (qsizetype i = 0; i < text.size(); ++i) {
            const char16_t unit = text[i].unicode();
            if (unit < 0x80) {
                bytes += 1;
            } else if (unit < 0x800) {
                bytes += 2;
            } else if (QChar::isHighSurrogate(unit) && i + 1 < text.size() &&
                       QChar::isLowSurrogate(text[i + 1].unicode())) {
                bytes += 4;
                ++i;
            } else {
                bytes += 3;
            }
        }
        return bytes;
    }

private:
    static constexpr std::array<QStringView, 12> kCountries{u"UK", u"US", u"FR", u"DE", u"AR", u"ES",
                                                            u"IT", u"NL", u"PT", u"TR", u"PL", u"IN"};
    static constexpr std::array<QStringView, 16> kLiveThemes{
        u"Entertainment", u"News",   u"Sports",        u"Movies Channels", u"Kids",   u"Documentary",
        u"Music",         u"Local",  u"Sports Events", u"Religious",       u"Cinéma", u"Nature",
        u"Lifestyle",     u"Comedy", u"Business",      u"Regional"};
    static constexpr std::array<QStringView, 12> kMovieGenres{
        u"Action", u"Drama",   u"Comedy",    u"Thriller",      u"Horror",       u"Family",
        u"Sci-Fi", u"Romance", u"Animation", u"Documentaries", u"Arabic أفلام", u"4K UHD"};
    static constexpr std::array<QStringView, 8> kSeriesGenres{u"Drama",   u"Crime", u"Comedy",  u"Kids",
                                                              u"Reality", u"Anime", u"Turkish", u"Docuseries"};
    static constexpr std::array<QStringView, 32> kWords{
        u"Harbor", u"Lights",  u"Silent", u"River",  u"Golden", u"Empire",  u"Shadow", u"Northern",
        u"Last",   u"Kingdom", u"Broken", u"Signal", u"Summer", u"Station", u"Wild",   u"Crown",
        u"Night",  u"Falcon",  u"Velvet", u"Storm",  u"Hidden", u"Garden",  u"Iron",   u"Coast",
        u"Blue",   u"Horizon", u"Secret", u"Line",   u"Red",    u"Valley",  u"Stone",  u"Bridge"};
    static constexpr std::array<QStringView, 6> kQualities{u"HD", u"FHD", u"SD", u"4K", u"HEVC", u"UHD"};

    uint64_t next() {
        // splitmix64: cheap and well spread, so groups and names vary like a real catalogue.
        uint64_t z = (m_state += 0x9E3779B97F4A7C15ULL);
        z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ULL;
        z = (z ^ (z >> 27)) * 0x94D049BB133111EBULL;
        return z ^ (z >> 31);
    }

    template <std::size_t N> QStringView pick(const std::array<QStringView, N> &values) { return values[next() % N]; }

    void appendTitle(QString &text, int words) {
        for (int w = 0; w < words; ++w) {
            if (w > 0) text += u' ';
            text += pick(kWords);
        }
    }

    void appendAddressTail(QString &text, QStringView section, int i, QStringView extension) {
        text += u"http://line.example-provider.invalid:8080/";
        text += section;
        text += u"/u48213/p90412/";
        text += QString::number(100000 + i);
        text += u'.';
        text += extension;
        if (static_cast<int>(next() % 100) < m_shape.pipeHeaderPercent)
            text += u"|User-Agent=Mozilla%2F5.0%20(SMART-TV)&Referer=http%3A%2F%2Fexample-provider.invalid%2F";
        text += u'\n';
    }

    void appendLive(QString &text, int i) {
        const QStringView country = pick(kCountries);
        const QStringView theme = pick(kLiveThemes);
        QString name = country.toString();
        name += u": ";
        appendTitle(name, 1 + static_cast<int>(next() % 2));
        name += u' ';
        name += pick(kQualities);
        text += u"#EXTINF:-1 tvg-id=\"";
        text += QString::number(i);
        text += u'.';
        text += country;
        text += u"\" tvg-name=\"";
        text += name;
        text += u"\" tvg-logo=\"http://picons.example-cdn.invalid/";
        text += country;
        text += u'/';
        text += QString::number(i % 5000);
        text += u".png\" group-title=\"";
        text += country;
        text += u" | ";
        text += theme;
        text += u"\",";
        text += name;
        text += u'\n';
        appendAddressTail(text, u"live", i, u"ts");
    }

    void appendMovie(QString &text, int i) {
        QString name;
        appendTitle(name, 2 + static_cast<int>(next() % 3));
        name += u" (";
        name += QString::number(1970 + static_cast<int>(next() % 55));
        name += u')';
        text += u"#EXTINF:-1 tvg-id=\"\" tvg-name=\"";
        text += name;
        text += u"\" tvg-logo=\"https://image.tmdb.invalid/t/p/w600_and_h900_bestv2/";
        text += QString::number(next() % 100000000, 36);
        text += u".jpg\" group-title=\"VOD | ";
        text += pick(kMovieGenres);
        text += u"\",";
        text += name;
        text += u'\n';
        appendAddressTail(text, u"movie", i, next() % 3 == 0 ? QStringView(u"mp4") : QStringView(u"mkv"));
    }

    void appendEpisode(QString &text, int i) {
        // Consecutive episodes of one show, so series group many episodes as they do in real catalogues.
        const uint64_t show = static_cast<uint64_t>(i) / 40;
        const int season = 1 + (i / 10) % 4;
        const int episode = 1 + i % 10;
        QString name = kWords[show % kWords.size()].toString();
        name += u' ';
        name += kWords[(show / kWords.size()) % kWords.size()];
        name += u' ';
        name += QString::number(show);
        name += QStringLiteral(" S%1 E%2").arg(season, 2, 10, QLatin1Char('0')).arg(episode, 2, 10, QLatin1Char('0'));
        text += u"#EXTINF:-1 tvg-id=\"\" tvg-name=\"";
        text += name;
        text += u"\" tvg-logo=\"https://image.tmdb.invalid/t/p/w300/";
        text += QString::number(show, 36);
        text += u".jpg\" group-title=\"SERIES | ";
        text += kSeriesGenres[show % kSeriesGenres.size()];
        text += u"\",";
        text += name;
        text += u'\n';
        appendAddressTail(text, u"series", i, u"mkv");
    }

    M3uPlaylistShape m_shape;
    uint64_t m_state = 0;
};

} // namespace nimbral::bench
