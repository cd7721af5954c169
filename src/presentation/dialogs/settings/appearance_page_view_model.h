#pragma once

#include "domain/models/catalog_poster_size.h"
#include "domain/models/catalog_sort_order.h"

#include <QObject>
#include <QString>
#include <QVariant>
#include <QVariantList>
#include <QVariantMap>
#include <QtQmlIntegration>

namespace nimbral {

class SettingsWindowViewModel;

// The Appearance page: the language button, the poster size chips and their live preview, theater mode,
// fullscreen, the two sort orders and the theme card. It reads the controller on every recompute and
// changes things only through controller operations. UI thread only.
class AppearancePageViewModel : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("The settings window owns its pages.")
    Q_PROPERTY(QVariantMap texts READ texts NOTIFY textsChanged)
    // {value, label} per sort order; the value is the order's name.
    Q_PROPERTY(QVariantList sortEntries READ sortEntries NOTIFY textsChanged)
    Q_PROPERTY(QVariantMap state READ stateMap NOTIFY stateChanged)

public:
    // The window is the parent and outlives the page.
    explicit AppearancePageViewModel(SettingsWindowViewModel &window);

    QVariantMap texts() const { return m_texts; }
    QVariantList sortEntries() const { return m_sortEntries; }
    QVariantMap stateMap() const { return m_state; }

    // The picker runs on over the window; its choice reaches the page through the controller.
    Q_INVOKABLE void openLanguagePicker();
    // In size order: small, medium, large, extra large.
    Q_INVOKABLE void choosePosterSize(int index);
    // The switch's value is not passed on: theater mode flips.
    Q_INVOKABLE void setTheaterMode(bool value);
    Q_INVOKABLE void setFullscreen(bool value);
    // An order's name; an unknown name is the source order, a change without text is ignored.
    Q_INVOKABLE void setMovieSortOrder(const QVariant &name);
    Q_INVOKABLE void setSeriesSortOrder(const QVariant &name);

    void recompute();
    void rebuildTexts();

signals:
    void textsChanged();
    void stateChanged();

private:
    SettingsWindowViewModel &m_window;
    QVariantMap m_texts;
    QVariantList m_sortEntries;
    QVariantMap m_state;
};

} // namespace nimbral
