#pragma once

#include "presentation/widgets/artwork/artwork_policy.h"

#include <QObject>
#include <QtQmlIntegration>

namespace nimbral {

// The placeholder sizes of one size class, as the poster view reads them.
struct PlaceholderLook {
    Q_GADGET
    QML_VALUE_TYPE(placeholderLook)
    Q_PROPERTY(double inset MEMBER inset CONSTANT)
    Q_PROPERTY(double discDiameter MEMBER discDiameter CONSTANT)
    Q_PROPERTY(double monogramFontSize MEMBER monogramFontSize CONSTANT)
    Q_PROPERTY(double titleFontSize MEMBER titleFontSize CONSTANT)
    Q_PROPERTY(double subtitleFontSize MEMBER subtitleFontSize CONSTANT)

public:
    double inset = 0;
    double discDiameter = 0;
    double monogramFontSize = 0;
    double titleFontSize = 0;
    double subtitleFontSize = 0;
};

// Stateless: the poster placeholder's size class for a decode width.
class ArtworkPlaceholders : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON

public:
    explicit ArtworkPlaceholders(QObject *parent = nullptr) : QObject(parent) {}

    Q_INVOKABLE nimbral::PlaceholderLook look(int cacheWidth) const;
};

} // namespace nimbral
