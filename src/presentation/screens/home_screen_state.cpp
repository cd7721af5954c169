/*
 * Keeps the view state the home screen's parts share and moves keyboard focus between the stage
 * scope and the search fields. Items are held through QPointer, so one that QML has destroyed
 * reads as null. Disposal is final: it drops the registrations, and the register methods then
 * refuse new ones.
 */
#include "presentation/screens/home_screen_state.h"

#include "presentation/theme/focus_guard.h"

#include <QQuickWindow>

namespace nimbral {

HomeScreenState::HomeScreenState(QObject *parent) : QObject(parent) {}

void HomeScreenState::setColumnWidths(double sidebar, double channelList) {
    // Both widths share one signal, sent after both are stored: from 240 and 350, setting 260 and
    // 350 emits once, and setting the same pair again emits nothing.
    if (sidebar == m_sidebarWidth && channelList == m_channelListWidth) return;
    m_sidebarWidth = sidebar;
    m_channelListWidth = channelList;
    emit columnWidthsChanged();
}

void HomeScreenState::recordUserInteraction() {
    if (m_disposed) return;
    _advanceInteraction();
}

void HomeScreenState::overlayOpened() {
    _setTrackedDialogOpen(true);
    _advanceInteraction();
}

void HomeScreenState::overlayClosed() {
    if (m_disposed) return;
    _setTrackedDialogOpen(false);
    _advanceInteraction();
}

void HomeScreenState::requestStageFocus() {
    QQuickItem *stage = m_stageScope;
    if (m_disposed || !stage || !stage->window()) return;
    QQuickWindow *window = stage->window();
    if (FocusGuard::isEditableTextFocused(window) || isAnySearchFieldFocused()) {
        if (QQuickItem *focused = window->activeFocusItem()) focused->setFocus(false);
    }
    // A scope passes active focus on to the child that holds focus inside it, so the focus chain below the
    // stage is cleared first: the stage itself ends up with the focus, not a button or field within it.
    for (QQuickItem *item = window->activeFocusItem(); item && item != stage && stage->isAncestorOf(item);
         item = item->parentItem()) {
        // For a button in a row on the stage, the walk visits the button, then the row, and stops
        // at the stage. Focus outside the stage skips the loop.
        if (item->hasFocus()) item->setFocus(false);
    }
    stage->forceActiveFocus(Qt::OtherFocusReason);
}

void HomeScreenState::registerStageScope(QQuickItem *scope) {
    if (m_disposed) return;
    // Without this, the later destruction of a replaced scope would dispose a screen that already
    // has a new one.
    if (m_stageScope) disconnect(m_stageScope, &QObject::destroyed, this, &HomeScreenState::dispose);
    m_stageScope = scope;
    // The screen lives as long as its stage scope.
    if (scope) connect(scope, &QObject::destroyed, this, &HomeScreenState::dispose);
}

void HomeScreenState::registerSearchField(SearchField field, QQuickItem *item) {
    if (m_disposed) return;
    m_searchFields.at(static_cast<std::size_t>(field)) = item;
}

void HomeScreenState::focusSearchField(SearchField field) {
    QQuickItem *item = m_searchFields.at(static_cast<std::size_t>(field));
    if (!m_disposed && item) item->forceActiveFocus(Qt::ShortcutFocusReason);
}

bool HomeScreenState::isAnySearchFieldFocused() const {
    for (const QPointer<QQuickItem> &field : m_searchFields)
        if (field && field->hasActiveFocus()) return true;
    return false;
}

void HomeScreenState::dispose() {
    m_disposed = true;
    m_stageScope.clear();
    for (QPointer<QQuickItem> &field : m_searchFields)
        field.clear();
}

void HomeScreenState::_advanceInteraction() {
    ++m_interactionCount;
    // A listener here still sees the old tick: going from 4 to 5, it reads count 5 and tick 4.
    emit interactionCountChanged();
    ++m_interactionTick;
    emit interactionTickChanged();
}

void HomeScreenState::_setTrackedDialogOpen(bool open) {
    if (m_isTrackedDialogOpen == open) return;
    m_isTrackedDialogOpen = open;
    emit trackedDialogOpenChanged();
}

} // namespace nimbral
