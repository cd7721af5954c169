#include "infrastructure/companion/machine_identifier.h"

#include "core/text/ascii.h"
#include "core/text/text.h"

#include <QFile>
#include <QSysInfo>

namespace nimbral {

namespace {

// Larger files are not a machine id; reading stops well before that.
constexpr qint64 kMaxIdFileBytes = 256;

std::optional<QString> readIdFile(const QString &path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) return std::nullopt;
    const std::optional<QString> content = text::decodeUtf8Strict(file.read(kMaxIdFileBytes));
    if (!content) return std::nullopt;
    const QString id = text::trim(*content);
    if (id.size() != 32) return std::nullopt;
    for (QChar c : id)
        if (!text::isHexDigit(c.unicode())) return std::nullopt;
    return text::toLower(id);
}

} // namespace

QStringList MachineIdentifier::defaultIdFiles() {
    return {QStringLiteral("/etc/machine-id"), QStringLiteral("/var/lib/dbus/machine-id")};
}

QString MachineIdentifier::read(const QStringList &idFiles) {
    for (const QString &path : idFiles)
        if (std::optional<QString> id = readIdFile(path)) return *id;
    // The user part comes from USERNAME, the variable Windows sets. Linux sessions set USER instead, which
    // is deliberately not read: the fallback then ends in "_user" however the process was started, and
    // only its stability matters.
    std::optional<QString> userName;
    if (qEnvironmentVariableIsSet("USERNAME")) userName = qEnvironmentVariable("USERNAME");
    return fallbackIdentifier(QSysInfo::machineHostName(), userName);
}

QString MachineIdentifier::fallbackIdentifier(const QString &hostName, const std::optional<QString> &userName) {
    return text::toLower(QStringLiteral("win_fallback_") + hostName + QLatin1Char('_') +
                         userName.value_or(QStringLiteral("user")));
}

} // namespace nimbral
