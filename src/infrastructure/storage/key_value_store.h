#pragma once

#include <QString>
#include <QStringList>
#include <chrono>
#include <functional>
#include <optional>
#include <stdexcept>

namespace nimbral {

// A read or write of the key/value preferences that failed: the file could not be read or written, or a
// value is not of the type asked for. Callers ignore it; the value is simply not there.
class KeyValueStoreError : public std::runtime_error {
public:
    explicit KeyValueStoreError(const QString &message);
};

// The user's small preferences outside the vault: texts, numbers and lists of texts under fixed keys.
// Reads of an absent key give none; every read and write may raise KeyValueStoreError. A store may also write in
// the background, where a failure reaches its write report instead. UI thread only.
class KeyValueStore {
public:
    // Told on the UI thread after each write: none when the values landed, else why they did not.
    using WriteReport = std::function<void(std::optional<QString> failure)>;

    virtual ~KeyValueStore() = default;

    virtual void setWriteReport(WriteReport report) = 0;
    // Blocks until every value set so far is written, at most `limit`; when the last write failed it is made once
    // more first. Why the values are not all on disk then (the failure, or the time), none when they are. For the end
    // of the process: its write reports may never be told.
    virtual std::optional<QString> finishWrites(std::chrono::milliseconds limit) = 0;

    virtual std::optional<QString> getString(const QString &key) = 0;
    // Integer and fractional numbers alike.
    virtual std::optional<double> getNumber(const QString &key) = 0;
    virtual std::optional<QStringList> getStringList(const QString &key) = 0;

    virtual void setString(const QString &key, const QString &value) = 0;
    virtual void setNumber(const QString &key, double value) = 0;
    virtual void setStringList(const QString &key, const QStringList &value) = 0;
};

} // namespace nimbral
