/*
 * Reads licence data from JSON resources and offers it to the shared registry as a source that
 * parses the manifest on each call. File and JSON errors are not reported: they turn into empty
 * bytes, then an empty document, and end as a shorter list or an empty string. Paths are formed by
 * appending file names to the root, which must therefore end in a slash.
 */
#include "presentation/theme/component_licenses.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <mutex>

namespace nimbral {

namespace {

QByteArray readResource(const QString &path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) return {};
    return file.readAll();
}

} // namespace

LicenseRegistry::Source componentLicenseSource(const QString &root) {
    return [root] {
        QList<LicenseEntry> entries;
        // A missing or malformed manifest parses to a null document, whose array() is empty, so
        // the loop does not run and the list is empty.
        const QJsonArray manifest =
            QJsonDocument::fromJson(readResource(root + QStringLiteral("manifest.json"))).array();
        for (const QJsonValue &value : manifest) {
            const QJsonObject component = value.toObject();
            const QString text =
                QString::fromUtf8(readResource(root + component.value(QLatin1String("text")).toString()));
            // Catches an unreadable file as well as one holding only whitespace, since both arrive
            // here as blank text.
            if (text.trimmed().isEmpty()) continue;
            QStringList packages;
            for (const QJsonValue &package : component.value(QLatin1String("packages")).toArray())
                packages.append(package.toString());
            entries.append({component.value(QLatin1String("name")).toString(), text,
                            component.value(QLatin1String("version")).toString(),
                            component.value(QLatin1String("license")).toString(), packages});
        }
        return entries;
    };
}

// Each step passes a failure on as an empty value, so a missing file, broken JSON, an unknown
// package and a value that is not a string all give "".
QString shippedPackageVersion(const QString &package, const QString &root) {
    return QJsonDocument::fromJson(readResource(root + QStringLiteral("versions.json")))
        .object()
        .value(package)
        .toString();
}

void registerComponentLicenses() {
    static std::once_flag registered;
    std::call_once(registered, [] { LicenseRegistry::shared().addSource(componentLicenseSource()); });
}

} // namespace nimbral
