#pragma once

#include <QThreadPool>

#include <initializer_list>
#include <linux/capability.h>
#include <sys/syscall.h>
#include <unistd.h>

namespace nimbral::testing {

// Makes the calling thread obey file modes as any user's program does, also when the tests run as root, as CI
// does: root passes every permission check through the two override capabilities, so a folder of mode 0555
// would still take new files and one of mode 0000 would still be searched. Capabilities belong to a thread;
// only this thread's effective set loses the overrides, and the destructor gives them back. A thread takes
// the capabilities of the thread that starts it, so the global pool's threads are let go on both edges of the
// scope: the file work the scope hands to workers meets the modes too, and later workers have the overrides
// again. Without the capabilities (a user's run) nothing changes.
class WithoutPermissionOverride {
public:
    WithoutPermissionOverride() {
        m_ok = ::syscall(SYS_capget, &m_header, m_saved) == 0;
        if (!m_ok) return;
        __user_cap_data_struct reduced[2] = {m_saved[0], m_saved[1]};
        for (const int capability : {CAP_DAC_OVERRIDE, CAP_DAC_READ_SEARCH})
            reduced[capability / 32].effective &= ~(1u << (capability % 32));
        m_ok = ::syscall(SYS_capset, &m_header, reduced) == 0;
        if (m_ok) QThreadPool::globalInstance()->waitForDone();
    }
    ~WithoutPermissionOverride() {
        if (!m_ok) return;
        ::syscall(SYS_capset, &m_header, m_saved);
        QThreadPool::globalInstance()->waitForDone();
    }
    WithoutPermissionOverride(const WithoutPermissionOverride &) = delete;
    WithoutPermissionOverride &operator=(const WithoutPermissionOverride &) = delete;

    // False when the thread's capabilities could not be read or changed: file modes may then be ignored.
    bool active() const { return m_ok; }

private:
    __user_cap_header_struct m_header{_LINUX_CAPABILITY_VERSION_3, 0};
    __user_cap_data_struct m_saved[2]{};
    bool m_ok = false;
};

} // namespace nimbral::testing
