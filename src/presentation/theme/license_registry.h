#pragma once

#include <QList>
#include <QString>
#include <QStringList>
#include <functional>
#include <vector>

namespace nimbral {

struct LicenseEntry {
    QString package;
    QString text;
    QString version;
    QString licenseName;
    // The distribution's packages the component comes in, when it comes from the distribution.
    QStringList distributionPackages;

    bool operator==(const LicenseEntry &) const = default;
};

// The licences of linked and bundled third-party material, for the About page (Qt keeps no such list). Sources are
// read only when the list is asked for, so start-up reads no licence text.
class LicenseRegistry {
public:
    using Source = std::function<QList<LicenseEntry>()>;

    // The process-wide registry.
    static LicenseRegistry &shared();

    void addSource(Source source);
    // Reads every source, in the order they were added.
    QList<LicenseEntry> licenses() const;

private:
    std::vector<Source> m_sources;
};

} // namespace nimbral
