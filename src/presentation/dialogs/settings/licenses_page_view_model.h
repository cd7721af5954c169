#pragma once

#include "presentation/theme/license_registry.h"

#include <QList>
#include <QObject>
#include <QString>
#include <QVariantList>
#include <QtQmlIntegration>
#include <functional>

namespace nimbral {

class AppLocalizations;

// The open-source licences page shown over the settings window: the program's name and version, then each
// registered licence under its package's name. Closing it shows the window beneath again.
class LicensesPageViewModel : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("The page's opener builds its view model.")
    Q_PROPERTY(QString title READ title CONSTANT)
    Q_PROPERTY(QString applicationName READ applicationName CONSTANT)
    Q_PROPERTY(QString version READ version CONSTANT)
    Q_PROPERTY(QString closeTooltip READ closeTooltip CONSTANT)
    // {package, version, licenseName, details ("<version> · <licence>"), text} in registration order.
    Q_PROPERTY(QVariantList licenses READ licenses CONSTANT)

public:
    LicensesPageViewModel(QList<LicenseEntry> licenses, std::function<void()> close, const AppLocalizations &l10n,
                          QObject *parent = nullptr);

    QString title() const { return m_title; }
    QString applicationName() const;
    QString version() const;
    QString closeTooltip() const { return m_closeTooltip; }
    QVariantList licenses() const { return m_licenses; }

    Q_INVOKABLE void close();

private:
    QString m_title;
    QString m_closeTooltip;
    QVariantList m_licenses;
    std::function<void()> m_close;
    bool m_closed = false;
};

} // namespace nimbral
