#include "presentation/widgets/catalog/text_measurer.h"

#include <QFont>
#include <QFontMetricsF>
#include <QTextLayout>

namespace nimbral {

double ThemeTextMeasurer::lineWidth(const QString &text, double pixelSize, int weight, double textScale,
                                    bool rightToLeft) const {
    QFont font;
    font.setFamilies({QStringLiteral("Inter"), QStringLiteral("Noto Sans Arabic")});
    font.setPixelSize(qRound(pixelSize * textScale));
    font.setWeight(static_cast<QFont::Weight>(weight));
    QTextLayout layout(text, font);
    QTextOption option;
    option.setTextDirection(rightToLeft ? Qt::RightToLeft : Qt::LeftToRight);
    option.setWrapMode(QTextOption::NoWrap);
    layout.setTextOption(option);
    layout.beginLayout();
    QTextLine line = layout.createLine();
    const double width = line.isValid() ? line.naturalTextWidth() : 0;
    layout.endLayout();
    return width;
}

} // namespace nimbral
