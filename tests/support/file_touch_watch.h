#pragma once

#include <QFile>
#include <QString>

#include <sys/inotify.h>
#include <unistd.h>

#include <array>

namespace nimbral::testing {

// Counts opens and reads of one file through inotify. The kernel queues the event inside the open or read
// call itself, so once the code under test has returned, the count is complete: no waiting involved.
class FileTouchWatch {
public:
    explicit FileTouchWatch(const QString &path)
        : m_fd(inotify_init1(IN_NONBLOCK | IN_CLOEXEC)),
          m_watch(m_fd < 0 ? -1 : inotify_add_watch(m_fd, QFile::encodeName(path).constData(), IN_OPEN | IN_ACCESS)) {}
    ~FileTouchWatch() {
        if (m_fd >= 0) ::close(m_fd);
    }
    FileTouchWatch(const FileTouchWatch &) = delete;
    FileTouchWatch &operator=(const FileTouchWatch &) = delete;

    bool isWatching() const { return m_watch >= 0; }

    // Opens and reads seen since the watch began.
    int touches() {
        alignas(inotify_event) std::array<char, 4096> buffer;
        for (;;) {
            const ssize_t got = ::read(m_fd, buffer.data(), buffer.size());
            if (got <= 0) break;
            for (ssize_t at = 0; at < got;) {
                const auto *event = reinterpret_cast<const inotify_event *>(buffer.data() + at);
                if (event->mask & (IN_OPEN | IN_ACCESS)) ++m_touches;
                at += ssize_t(sizeof(inotify_event)) + event->len;
            }
        }
        return m_touches;
    }

private:
    int m_fd;
    int m_watch;
    int m_touches = 0;
};

} // namespace nimbral::testing
