#pragma once

#include <QByteArrayView>
#include <QString>
#include <QStringView>
#include <vector>

namespace nimbral {

// Turns the bytes of a playlist into its text: after EF BB BF UTF-8, after FF FE or FE FF UTF-16 code
// units as they are (unpaired surrogates kept, an odd last byte dropped), anything else UTF-8, in which
// each malformed sequence becomes U+FFFD. A UTF-8 playlist can be decoded a window at a time, so a large
// one never exists as UTF-16 text in full.
class PlaylistTextDecoder {
public:
    // The whole text.
    static QString decodeWhole(QByteArrayView bytes);
    // Where the UTF-8 text starts (after EF BB BF), or -1 when the bytes are UTF-16.
    static qsizetype utf8Start(QByteArrayView bytes);

    // Windows over UTF-8 bytes from `from` on, each of about `windowBytes` bytes and ending just after a
    // line feed (or at the end), so no line is cut and the windows' texts joined are the text decoded whole.
    // With releaseRead, the memory of bytes already decoded is given back to the system as the windows move
    // on (the bytes then read as zeros): only for a buffer of the caller's own that nothing reads again.
    PlaylistTextDecoder(QByteArrayView utf8, qsizetype from, qsizetype windowBytes, bool releaseRead = false);

    // The next window's text, valid until the next call; false at the end.
    bool nextWindow(QStringView &window);

private:
    void releaseBefore(qsizetype end);

    QByteArrayView m_bytes;
    qsizetype m_at;
    qsizetype m_windowBytes;
    bool m_releaseRead;
    qsizetype m_released = 0; // bytes before this offset are given back
    std::vector<QChar> m_units;
};

} // namespace nimbral
