#pragma once

#include "core/io/atomic_write.h"

#include <QFile>
#include <QString>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <fcntl.h>
#include <mutex>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>

namespace nimbral::testing {

// Holds the next atomic write of a file the way a stalled disk would: a FIFO stands where the write's
// temporary sibling goes, and opening it for writing waits until release() opens it for reading. The held
// write then fails (a FIFO cannot be flushed) and the FIFO is gone, so later writes go through. Code that
// writes on the calling thread waits until the watchdog releases it; a test reads released() right after
// the call to tell the two apart. A write must come: release() waits for it.
class HeldTemporarySibling {
public:
    explicit HeldTemporarySibling(const QString &targetPath, std::chrono::seconds watchdog = std::chrono::seconds(10))
        : m_path(QFile::encodeName(io::temporarySiblingPath(targetPath))) {
        m_made = ::mkfifo(m_path.constData(), 0600) == 0;
        m_reader = std::thread([this, watchdog] {
            {
                std::unique_lock lock(m_mutex);
                m_wake.wait_for(lock, watchdog, [this] { return m_releaseAsked; });
            }
            m_released = true;
            if (!m_made) return;
            const int fd = ::open(m_path.constData(), O_RDONLY | O_CLOEXEC); // waits for the writer
            ::unlink(m_path.constData());
            if (fd < 0) return;
            char buffer[65536];
            while (::read(fd, buffer, sizeof buffer) > 0) {
            }
            ::close(fd);
        });
    }
    ~HeldTemporarySibling() { release(); }
    HeldTemporarySibling(const HeldTemporarySibling &) = delete;
    HeldTemporarySibling &operator=(const HeldTemporarySibling &) = delete;

    bool made() const { return m_made; }
    // True once the write was let go, by release() or by the watchdog.
    bool released() const { return m_released; }

    // Lets the held write go on and returns once it has ended.
    void release() {
        {
            const std::lock_guard lock(m_mutex);
            m_releaseAsked = true;
        }
        m_wake.notify_all();
        if (m_reader.joinable()) m_reader.join();
    }

private:
    const QByteArray m_path;
    bool m_made = false;
    std::atomic<bool> m_released{false};
    std::mutex m_mutex;
    std::condition_variable m_wake;
    bool m_releaseAsked = false;
    std::thread m_reader;
};

} // namespace nimbral::testing
