/*
 * Builds the text of a failed file operation once for what(), in UTF-8, and again on demand for
 * toString(); both go through describe(), so they stay alike.
 */
#include "core/io/file_system_exception.h"

#include "core/text/text.h"

#include <system_error>

namespace nimbral::io {

namespace {

QString describe(const QString &message, const QString &path) {
    if (path.isEmpty()) return message;
    return message + QStringLiteral(", path = '") + path + QLatin1Char('\'');
}

} // namespace

// The base class is initialised first, so describe() still sees message and path before they are
// moved into the members.
FileSystemException::FileSystemException(QString message, QString path, std::optional<int> osErrorCode)
    : std::runtime_error(text::toUtf8(describe(message, path)).toStdString()), m_message(std::move(message)),
      m_path(std::move(path)), m_osErrorCode(osErrorCode) {}

FileSystemException FileSystemException::fromErrno(const QString &operation, QString path, int errorNumber) {
    const QString systemText = QString::fromStdString(std::generic_category().message(errorNumber));
    return FileSystemException(operation + QStringLiteral(": ") + systemText, std::move(path), errorNumber);
}

QString FileSystemException::toString() const {
    return describe(m_message, m_path);
}

} // namespace nimbral::io
