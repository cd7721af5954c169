#pragma once

#include <QObject>
#include <QVariantList>
#include <QVariantMap>
#include <QtQmlIntegration>

namespace nimbral {

class SettingsWindowViewModel;

// The About page: identity, privacy, the shortcut badges and the licences button. It reads nothing from the
// controller; only its language changes what it shows. UI thread only.
class AboutPageViewModel : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("The settings window owns its pages.")
    Q_PROPERTY(QVariantMap texts READ texts NOTIFY textsChanged)
    // {keys, label} in badge order.
    Q_PROPERTY(QVariantList badges READ badges NOTIFY textsChanged)

public:
    // The window is the parent and outlives the page.
    explicit AboutPageViewModel(SettingsWindowViewModel &window);

    QVariantMap texts() const { return m_texts; }
    QVariantList badges() const { return m_badges; }

    // The licences page, over the window.
    Q_INVOKABLE void openLicenses();

    void rebuildTexts();

signals:
    void textsChanged();

private:
    SettingsWindowViewModel &m_window;
    QVariantMap m_texts;
    QVariantList m_badges;
};

} // namespace nimbral
