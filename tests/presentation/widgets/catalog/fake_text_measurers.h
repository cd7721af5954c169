#pragma once

#include "presentation/widgets/catalog/text_measurer.h"

namespace nimbral::testing {

// Every glyph one em wide: "iii" measures three font sizes.
class EmWideMeasurer final : public TextMeasurer {
public:
    double lineWidth(const QString &text, double pixelSize, int, double textScale, bool) const override {
        return text.size() * pixelSize * textScale;
    }
};

// An "i" a quarter of an em, every other glyph `others` of an em: "iii" stays narrow.
class NarrowIMeasurer final : public TextMeasurer {
public:
    explicit NarrowIMeasurer(double others) : m_others(others) {}
    double lineWidth(const QString &text, double pixelSize, int, double textScale, bool) const override {
        double width = 0;
        for (const QChar c : text)
            width += (c == u'i' ? 0.25 : m_others) * pixelSize * textScale;
        return width;
    }

private:
    double m_others;
};

} // namespace nimbral::testing
