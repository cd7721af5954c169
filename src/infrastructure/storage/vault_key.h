#pragma once

#include "domain/models/unreadable_files.h"

#include <QString>
#include <array>
#include <chrono>
#include <cstddef>
#include <functional>
#include <optional>
#include <stdexcept>

namespace nimbral {

// The key file exists but is not one this process may trust, or it cannot be read or created. The reason
// names the key file or the data folder and what is wrong with it ("the key file /x/vault.key is readable by
// others (mode 0644)"), in words a user can act on; it never holds key bytes.
class VaultKeyError : public std::runtime_error {
public:
    // `path` is the key file or the data folder the reason names, for the way to mend it.
    explicit VaultKeyError(QString reason, UnreadableFiles::Remedy remedy = UnreadableFiles::Remedy::other,
                           QString path = {});

    const QString &reason() const { return m_reason; }
    UnreadableFiles::Remedy remedy() const { return m_remedy; }
    const QString &path() const { return m_path; }

private:
    QString m_reason;
    UnreadableFiles::Remedy m_remedy;
    QString m_path;
};

// How long a key file shorter than a key is read again: its creator may still be writing it.
struct VaultKeyShortFileRetry {
    int attempts = 10;
    std::chrono::milliseconds delay{100};
    // The wait between two reads, on the reading thread; a sleep of `delay` when empty.
    std::function<void()> pause;
};

// The 32-byte key that seals the vault's protected files, kept in a file of mode 0600 owned by the user.
// The bytes are wiped when the key is destroyed.
class VaultKey {
public:
    static constexpr std::size_t kSize = 32;

    // Reads the key file, or creates it with fresh random bytes when it does not exist (missing parent
    // directories get mode 0700). Creation uses O_EXCL, so of several processes or threads starting at
    // once exactly one writes the key and the others read it. A symbolic link, anything but a regular
    // file, a file of another owner, one readable or writable by group or others, or one of the wrong
    // size is refused with VaultKeyError; an existing file is never replaced, since that would orphan
    // every file sealed with it.
    // A short file is read again after each pause of `retry`, so this may block its thread for as long; never
    // call it where a wait freezes a window.
    static VaultKey loadOrCreate(const QString &path, const VaultKeyShortFileRetry &retry = {});
    // As loadOrCreate, but none where that would wait for a short key file to fill: for a thread that must not
    // wait, which then leaves the waiting to another.
    static std::optional<VaultKey> loadOrCreateWithoutWaiting(const QString &path);
    // Whether the file at `path` is the very key file this process created there.
    static bool wasCreatedByThisProcess(const QString &path);

    ~VaultKey();
    VaultKey(const VaultKey &other);
    VaultKey &operator=(const VaultKey &) = delete;

    const unsigned char *data() const { return m_bytes.data(); }

private:
    VaultKey() = default;
    static std::optional<VaultKey> _loadOrCreate(const QString &path, const VaultKeyShortFileRetry &retry, bool waits);

    std::array<unsigned char, kSize> m_bytes{};
};

} // namespace nimbral
