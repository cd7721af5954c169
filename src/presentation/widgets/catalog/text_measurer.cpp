/*
 * Lays the text out as a single unwrapped line in the theme's font and reports the width that line
 * takes.
 */
#include "presentation/widgets/catalog/text_measurer.h"

#include "presentation/theme/text_styles.h"

#include <QTextLayout>

namespace nimbral {

double ThemeTextMeasurer::lineWidth(const QString &text, double pixelSize, int weight, double textScale,
                                    bool rightToLeft) const {
    QTextLayout layout(text, themeFontAt(pixelSize, weight, textScale));
    QTextOption option;
    option.setTextDirection(rightToLeft ? Qt::RightToLeft : Qt::LeftToRight);
    // With wrapping off the whole text stays on the one line measured.
    option.setWrapMode(QTextOption::NoWrap);
    layout.setTextOption(option);
    layout.beginLayout();
    QTextLine line = layout.createLine();
    // No line width is set, so the text's own extent is read.
    const double width = line.isValid() ? line.naturalTextWidth() : 0;
    layout.endLayout();
    return width;
}

} // namespace nimbral
