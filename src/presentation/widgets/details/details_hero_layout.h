#pragma once

#include <QMetaType>
#include <QtQmlIntegration>

namespace nimbral {

// The hero's arrangement for the width it is given: poster size, paddings, the gap between poster and
// text, and the title's size. Compact below 760, wide from there.
struct DetailsHeroLayout {
    Q_GADGET
    QML_VALUE_TYPE(detailsHeroLayout)
    Q_PROPERTY(bool wide MEMBER wide CONSTANT)
    Q_PROPERTY(double posterWidth MEMBER posterWidth CONSTANT)
    Q_PROPERTY(double posterHeight MEMBER posterHeight CONSTANT)
    Q_PROPERTY(double paddingLeft MEMBER paddingLeft CONSTANT)
    Q_PROPERTY(double paddingTop MEMBER paddingTop CONSTANT)
    Q_PROPERTY(double paddingRight MEMBER paddingRight CONSTANT)
    Q_PROPERTY(double paddingBottom MEMBER paddingBottom CONSTANT)
    Q_PROPERTY(double gap MEMBER gap CONSTANT)
    Q_PROPERTY(double titleSize MEMBER titleSize CONSTANT)

public:
    bool wide = false;
    double posterWidth = 124;
    double posterHeight = 186;
    double paddingLeft = 20;
    double paddingTop = 22;
    double paddingRight = 20;
    double paddingBottom = 22;
    double gap = 20;
    double titleSize = 22;

    bool operator==(const DetailsHeroLayout &) const = default;
};

DetailsHeroLayout detailsHeroLayout(double availableWidth);

} // namespace nimbral

Q_DECLARE_METATYPE(nimbral::DetailsHeroLayout)
