/*
 * Turns a fixed table of fonts into licence entries for the shared registry. The returned source
 * captures the asset root and opens the files on each call, so registering it reads nothing. Each
 * entry joins the text from the file with a version looked up through shippedPackageVersion().
 */
#include "presentation/theme/bundled_font_licenses.h"

#include "presentation/theme/component_licenses.h"

#include <QFile>
#include <array>
#include <mutex>

namespace nimbral {

LicenseRegistry::Source bundledFontLicenseSource(const QString &assetRoot) {
    return [assetRoot] {
        struct Font {
            const char *package;
            const char *asset;
            // The distribution's package the font file comes from.
            const char *distributionPackage;
        };
        static constexpr std::array<Font, 2> fonts = {{
            {"Inter", "assets/fonts/inter/OFL.txt", "fonts-inter"},
            {"Noto Sans Arabic", "assets/fonts/noto_sans_arabic/OFL.txt", "fonts-noto-core"},
        }};
        QList<LicenseEntry> entries;
        for (const Font &font : fonts) {
            // Root and asset path are joined as they are, so the root must end in a slash: ":/"
            // gives ":/assets/fonts/inter/OFL.txt".
            QFile file(assetRoot + QLatin1String(font.asset));
            if (!file.open(QIODevice::ReadOnly)) continue;
            const QString distributionPackage = QString::fromLatin1(font.distributionPackage);
            entries.append({QString::fromLatin1(font.package),
                            QString::fromUtf8(file.readAll()),
                            shippedPackageVersion(distributionPackage),
                            QStringLiteral("OFL-1.1"),
                            {distributionPackage}});
        }
        return entries;
    };
}

void registerBundledFontLicenses() {
    static std::once_flag registered;
    // The once flag keeps repeated calls, from several threads too, from listing the fonts twice.
    std::call_once(registered,
                   [] { LicenseRegistry::shared().addSource(bundledFontLicenseSource(QStringLiteral(":/"))); });
}

} // namespace nimbral
