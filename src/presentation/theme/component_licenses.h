#pragma once

#include "presentation/theme/license_registry.h"

#include <QString>

namespace nimbral {

// The resources the build generates from the distribution's copyright files: "manifest.json" (one entry per
// source package of a linked or shipped library: name, version, licence, binary packages, text file) and
// "versions.json" (installed versions of the packages whose licence text the program carries itself).
inline QString componentLicensesRoot() {
    return QStringLiteral(":/component_licenses/");
}

// The manifest's components in its order, read when the list is asked for. An entry whose text cannot be read
// is left out.
LicenseRegistry::Source componentLicenseSource(const QString &root = componentLicensesRoot());

// The installed version of `package` as the build recorded it; "" when it recorded none.
QString shippedPackageVersion(const QString &package, const QString &root = componentLicensesRoot());

// Adds the component licences to the shared registry, once per process.
void registerComponentLicenses();

} // namespace nimbral
