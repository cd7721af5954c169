#pragma once

#include <QObject>
#include <QString>
#include <QUrl>
#include <QVariantMap>
#include <any>
#include <memory>
#include <optional>

class QQuickItem;

namespace nimbral {

// One dialog to show: which component, what it is built from, and whether it marks the home screen's
// overlay flag while it is up.
struct DialogRequest {
    // The dialog's type name ("ParentalPinDialog"); the popup's objectName is `key`, or this when empty.
    QString component;
    QString key;
    // The QML file of the dialog; a route without one gets StubDialog.qml, which still completes it.
    QUrl source;
    // Owned by the router until the popup is gone.
    std::unique_ptr<QObject> viewModel;
    // The plain values and callbacks the dialog is built from (a struct of its opener).
    std::any inputs;
    // Plain values the popup reads besides its view model.
    QVariantMap properties;
    bool tracked = true;
    // Overrides of the window's text scale and reduced motion for this dialog alone.
    std::optional<double> textScale;
    std::optional<bool> reduceMotion;

    QString objectName() const { return key.isEmpty() ? component : key; }
};

// What shows and takes down the router's popups: DialogHost.qml in the window, a fake in headless tests.
class DialogPresenter {
public:
    virtual ~DialogPresenter() = default;
    // Shows the dialog `id`; throws when it cannot.
    virtual void present(int id, const DialogRequest &request) = 0;
    // Takes the dialog down after the router completed it.
    virtual void dismiss(int id) = 0;
    // The content item of the shown dialog `id`, the root of what it built; null when it shows no items.
    virtual QQuickItem *contentOf(int) const { return nullptr; }
};

} // namespace nimbral
