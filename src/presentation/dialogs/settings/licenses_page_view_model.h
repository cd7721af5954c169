#pragma once

#include "presentation/dialogs/settings/license_paragraphs_model.h"
#include "presentation/theme/license_registry.h"

#include <QList>
#include <QObject>
#include <QString>
#include <QtQmlIntegration>
#include <functional>

namespace nimbral {

class AppLocalizations;

// How far a key moves the licences list: three lines for the arrow keys, a view less one line for Page Up and
// Page Down, to the ends for Home and End (infinite), nothing (0) for any other key.
double licensesScrollStep(int key, double viewHeight, double lineHeight);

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
    // Each licence's heading, then its text in paragraphs, in registration order.
    Q_PROPERTY(LicenseParagraphsModel *paragraphs READ paragraphs CONSTANT)

public:
    LicensesPageViewModel(QList<LicenseEntry> licenses, std::function<void()> close, const AppLocalizations &l10n,
                          QObject *parent = nullptr);

    QString title() const { return m_title; }
    QString applicationName() const;
    QString version() const;
    QString closeTooltip() const { return m_closeTooltip; }
    LicenseParagraphsModel *paragraphs() const { return m_paragraphs; }

    Q_INVOKABLE double scrollStep(int key, double viewHeight, double lineHeight) const {
        return licensesScrollStep(key, viewHeight, lineHeight);
    }
    Q_INVOKABLE void close();

private:
    QString m_title;
    QString m_closeTooltip;
    LicenseParagraphsModel *m_paragraphs;
    std::function<void()> m_close;
    bool m_closed = false;
};

} // namespace nimbral
