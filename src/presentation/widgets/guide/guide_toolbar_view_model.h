#pragma once

#include "domain/models/channel.h"
#include "presentation/widgets/guide/guide_toolbar_state.h"

#include <QObject>
#include <QQuickItem>
#include <QtQmlIntegration>
#include <functional>

namespace nimbral {

class GuideViewModel;
class L10nBridge;
class PlayerController;

// The guide's toolbar, its two banners and its empty state. It follows the guide's recomputes, so it shows
// the same moment as the grid and rests while the guide is hidden; its controls call the controller at once.
// UI thread only.
class GuideToolbarViewModel : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("The home screen builds the guide toolbar's view model.")
    Q_PROPERTY(nimbral::GuideToolbarState state READ state NOTIFY stateChanged)

public:
    // What the home screen does for the toolbar: the channel mapping and XMLTV source dialogs, opened modal
    // with their results unused, and the search field's registration for the search shortcut.
    struct Hooks {
        std::function<void(ChannelPtr)> openChannelMapping;
        std::function<void()> openXmltvConfig;
        std::function<void(QQuickItem *)> registerSearchField;
    };

    // Everything given must outlive the view model.
    GuideToolbarViewModel(PlayerController &controller, GuideViewModel &guide, L10nBridge &l10n, Hooks hooks,
                          ScheduleDateFormatter dateFormatter = formatScheduleDateWithIcu, QObject *parent = nullptr);

    const GuideToolbarState &state() const { return m_state; }

    Q_INVOKABLE void previousDay();
    Q_INVOKABLE void nextDay();
    // An index into the state's dates.
    Q_INVOKABLE void selectDate(int index);
    Q_INVOKABLE void jumpToNow();
    Q_INVOKABLE void refresh();
    Q_INVOKABLE void toggleDiagnostics();
    Q_INVOKABLE void openChannelMapping();
    Q_INVOKABLE void openXmltvConfig();
    Q_INVOKABLE void registerSearchField(QQuickItem *field);

    void recompute();

signals:
    void stateChanged();

private:
    PlayerController &m_controller;
    GuideViewModel &m_guide;
    L10nBridge &m_l10n;
    Hooks m_hooks;
    ScheduleDateFormatter m_dateFormatter;
    GuideToolbarState m_state;
};

} // namespace nimbral
