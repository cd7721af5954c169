#include "infrastructure/playlist/playlist_text_decoder.h"

#include "core/text/text.h"

#include <QtEndian>
#include <cstdint>
#include <cstring>

#ifdef Q_OS_LINUX
#include <sys/mman.h>
#include <unistd.h>
#endif

namespace nimbral {

qsizetype PlaylistTextDecoder::utf8Start(QByteArrayView bytes) {
    if (bytes.startsWith("\xEF\xBB\xBF")) return 3;
    if (bytes.startsWith("\xFF\xFE") || bytes.startsWith("\xFE\xFF")) return -1;
    return 0;
}

QString PlaylistTextDecoder::decodeWhole(QByteArrayView bytes) {
    const qsizetype start = utf8Start(bytes);
    if (start >= 0) {
        const QByteArrayView utf8 = bytes.sliced(start);
        QString text(utf8.size() + 1, Qt::Uninitialized);
        text.truncate(text::decodeUtf8LenientInto(text.data(), utf8) - text.constData());
        return text;
    }
    const auto *data = reinterpret_cast<const uchar *>(bytes.data());
    const qsizetype units = (bytes.size() - 2) / 2;
    QString decoded(units, Qt::Uninitialized);
    if (bytes.startsWith("\xFF\xFE"))
        qFromLittleEndian<char16_t>(data + 2, units, decoded.data());
    else
        qFromBigEndian<char16_t>(data + 2, units, decoded.data());
    return decoded;
}

PlaylistTextDecoder::PlaylistTextDecoder(QByteArrayView utf8, qsizetype from, qsizetype windowBytes, bool releaseRead)
    : m_bytes(utf8), m_at(from), m_windowBytes(windowBytes < 1 ? 1 : windowBytes), m_releaseRead(releaseRead) {}

void PlaylistTextDecoder::releaseBefore(qsizetype end) {
#ifdef Q_OS_LINUX
    // Whole pages inside the bytes only: the page that holds the buffer's header before them stays.
    static const auto page = static_cast<uintptr_t>(sysconf(_SC_PAGESIZE));
    constexpr qsizetype kStep = 4 * 1024 * 1024;
    if (!m_releaseRead || end - m_released < kStep) return;
    const auto base = reinterpret_cast<uintptr_t>(m_bytes.data());
    const uintptr_t from = (base + static_cast<uintptr_t>(m_released) + page - 1) & ~(page - 1);
    const uintptr_t to = (base + static_cast<uintptr_t>(end)) & ~(page - 1);
    if (to > from) madvise(reinterpret_cast<void *>(from), to - from, MADV_DONTNEED);
    m_released = end;
#else
    Q_UNUSED(end);
#endif
}

bool PlaylistTextDecoder::nextWindow(QStringView &window) {
    const qsizetype size = m_bytes.size();
    if (m_at >= size) return false;
    // A window ends after the last line feed within reach, or after the first one beyond it: a line feed
    // byte is always a whole character, so no sequence is cut.
    qsizetype end = std::min(size, m_at + m_windowBytes);
    if (end < size) {
        const char *begin = m_bytes.data();
        const void *lastFeed = memrchr(begin + m_at, '\n', static_cast<std::size_t>(end - m_at));
        if (lastFeed) {
            end = static_cast<const char *>(lastFeed) - begin + 1;
        } else {
            const void *nextFeed = std::memchr(begin + end, '\n', static_cast<std::size_t>(size - end));
            end = nextFeed ? static_cast<const char *>(nextFeed) - begin + 1 : size;
        }
    }
    const QByteArrayView bytes = m_bytes.sliced(m_at, end - m_at);
    m_at = end;
    // UTF-8 never takes fewer bytes than UTF-16 units; the decoder asks for one unit more.
    const auto room = static_cast<std::size_t>(bytes.size()) + 1;
    if (m_units.size() < room) m_units.resize(room);
    const QChar *written = text::decodeUtf8LenientInto(m_units.data(), bytes);
    window = QStringView(m_units.data(), written - m_units.data());
    releaseBefore(m_at);
    return true;
}

} // namespace nimbral
