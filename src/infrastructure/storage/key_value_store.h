#pragma once

#include <QString>
#include <QStringList>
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
// Reads of an absent key give none; every read and write may raise KeyValueStoreError. UI thread only.
class KeyValueStore {
public:
    virtual ~KeyValueStore() = default;

    virtual std::optional<QString> getString(const QString &key) = 0;
    // Integer and fractional numbers alike.
    virtual std::optional<double> getNumber(const QString &key) = 0;
    virtual std::optional<QStringList> getStringList(const QString &key) = 0;

    virtual void setString(const QString &key, const QString &value) = 0;
    virtual void setNumber(const QString &key, double value) = 0;
    virtual void setStringList(const QString &key, const QStringList &value) = 0;
};

} // namespace nimbral
