/*
 * Keeps callbacks that each return licence entries and runs them all again on every request,
 * joining their results into one fresh list.
 */
#include "presentation/theme/license_registry.h"

namespace nimbral {

LicenseRegistry &LicenseRegistry::shared() {
    static LicenseRegistry registry;
    return registry;
}

void LicenseRegistry::addSource(Source source) {
    m_sources.push_back(std::move(source));
}

QList<LicenseEntry> LicenseRegistry::licenses() const {
    QList<LicenseEntry> entries;
    for (const Source &source : m_sources)
        entries.append(source());
    return entries;
}

} // namespace nimbral
