#pragma once

#include "presentation/theme/provided_singleton.h"

#include <QLocale>
#include <QObject>
#include <QString>
#include <QtQmlIntegration>
#include <memory>

namespace nimbral {

class AppLocalizations;

// The interface language as QML and the view models see it: the current message table, its code and
// direction. A change swaps the table at once and announces it; nothing is rebuilt here.
class L10nBridge : public QObject, public ProvidedSingleton<L10nBridge> {
    Q_OBJECT
    QML_NAMED_ELEMENT(L10n)
    QML_SINGLETON
    Q_PROPERTY(QString languageCode READ languageCode NOTIFY languageChanged)
    Q_PROPERTY(bool isRtl READ isRtl NOTIFY languageChanged)

public:
    // Raises UnsupportedLocaleError when the locale's language has no table.
    explicit L10nBridge(const QLocale &locale, QObject *parent = nullptr);
    ~L10nBridge() override;

    const AppLocalizations &localizations() const { return *m_localizations; }
    std::shared_ptr<const AppLocalizations> sharedLocalizations() const { return m_localizations; }
    const QLocale &locale() const { return m_locale; }
    QString languageCode() const;
    bool isRtl() const { return m_isRtl; }

    // Raises UnsupportedLocaleError and keeps the current language when the new one has no table.
    void setLocale(const QLocale &locale);

signals:
    void languageChanged();

private:
    QLocale m_locale;
    std::shared_ptr<const AppLocalizations> m_localizations;
    bool m_isRtl = false;
};

} // namespace nimbral
