#pragma once

#include <QString>
#include <QStringView>
#include <optional>
#include <string_view>

namespace nimbral {

// One fixed text for each catalogue language besides English. The views must refer to static
// storage (string literals): forLanguage hands them out without copying.
struct TranslatedTexts {
    std::u16string_view fr, es, de, tr, it, nl, pt, ar;

    // None for English and for any code outside the catalogue.
    std::optional<QString> forLanguage(QStringView code) const {
        const std::u16string_view *column = columnFor(code);
        if (!column) return std::nullopt;
        return QString::fromRawData(reinterpret_cast<const QChar *>(column->data()),
                                    static_cast<qsizetype>(column->size()));
    }

private:
    const std::u16string_view *columnFor(QStringView code) const {
        if (code == u"fr") return &fr;
        if (code == u"es") return &es;
        if (code == u"de") return &de;
        if (code == u"tr") return &tr;
        if (code == u"it") return &it;
        if (code == u"nl") return &nl;
        if (code == u"pt") return &pt;
        if (code == u"ar") return &ar;
        return nullptr;
    }
};

} // namespace nimbral
