#pragma once

#include <QString>
#include <optional>
#include <stdexcept>

namespace nimbral::io {

// A failed file operation: what went wrong (with the system's error text when there is one) and the path
// it concerned. Data protection raises it too, with an empty path, so callers treat both alike.
class FileSystemException : public std::runtime_error {
public:
    explicit FileSystemException(QString message, QString path = {}, std::optional<int> osErrorCode = std::nullopt);

    // Fills the system's text for `errorNumber` in after `operation`: "Cannot rename file: Is a directory".
    static FileSystemException fromErrno(const QString &operation, QString path, int errorNumber);

    const QString &message() const { return m_message; }
    const QString &path() const { return m_path; }
    std::optional<int> osErrorCode() const { return m_osErrorCode; }

    // The message, then ", path = '<path>'" when there is a path; what() holds the same text in UTF-8.
    QString toString() const;

private:
    QString m_message;
    QString m_path;
    std::optional<int> m_osErrorCode;
};

} // namespace nimbral::io
