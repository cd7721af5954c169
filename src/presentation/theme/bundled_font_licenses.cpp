#include "presentation/theme/bundled_font_licenses.h"

#include <QFile>
#include <array>
#include <mutex>

namespace nimbral {

LicenseRegistry::Source bundledFontLicenseSource(const QString &assetRoot) {
    return [assetRoot] {
        struct Font {
            const char *package;
            const char *asset;
        };
        static constexpr std::array<Font, 2> fonts = {{
            {"Inter", "assets/fonts/inter/OFL.txt"},
            {"Noto Sans Arabic", "assets/fonts/noto_sans_arabic/OFL.txt"},
        }};
        QList<LicenseEntry> entries;
        for (const Font &font : fonts) {
            QFile file(assetRoot + QLatin1String(font.asset));
            if (!file.open(QIODevice::ReadOnly)) continue;
            entries.append({QString::fromLatin1(font.package), QString::fromUtf8(file.readAll())});
        }
        return entries;
    };
}

void registerBundledFontLicenses() {
    static std::once_flag registered;
    std::call_once(registered,
                   [] { LicenseRegistry::shared().addSource(bundledFontLicenseSource(QStringLiteral(":/"))); });
}

} // namespace nimbral
