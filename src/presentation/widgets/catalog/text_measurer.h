#pragma once

#include <QString>

namespace nimbral {

// The width of one line of text in a font of the theme, so views can decide what fits before drawing.
class TextMeasurer {
public:
    virtual ~TextMeasurer() = default;

    // `pixelSize` is the unscaled size; `textScale` multiplies it. Right to left lays the text out as such.
    virtual double lineWidth(const QString &text, double pixelSize, int weight, double textScale,
                             bool rightToLeft) const = 0;
};

// The theme's fonts, laid out as the views lay them out.
class ThemeTextMeasurer final : public TextMeasurer {
public:
    double lineWidth(const QString &text, double pixelSize, int weight, double textScale,
                     bool rightToLeft) const override;
};

} // namespace nimbral
