/*
 * Passes text scale and reduced motion down the item tree through attached objects. Each object
 * follows one source, the nearest ancestor's Display or else the provided DisplaySettings, and
 * refresh() combines that source with the object's own overrides. A change travels by signal from
 * one Display to those that follow it. Reparenting, or the loss of the followed Display, makes the
 * object search for its source again.
 */
#include "presentation/theme/display.h"

#include "presentation/theme/display_settings.h"

#include <QQuickItem>
#include <QtQml>
#include <utility>

namespace nimbral {
namespace {

// QML records an attached object only after its constructor returns; until then descendants looking for
// their ancestor's values must be told about it.
Display *displayUnderConstruction = nullptr;

// Looks up without creating: the false argument keeps a mere search from attaching a Display to
// every item it passes.
Display *existingDisplay(QObject *object) {
    if (!object) return nullptr;
    if (displayUnderConstruction && displayUnderConstruction->parent() == object) return displayUnderConstruction;
    return qobject_cast<Display *>(qmlAttachedPropertiesObject<Display>(object, false));
}

} // namespace

Display::Display(QObject *attachee) : QObject(attachee), m_attachee(attachee) {
    findInheritedSource();
    if (QQuickItem *root = item()) {
        // Saving the outer pointer lets constructions nest: if adopting a descendant leads to
        // another Display being built, the outer one is registered again afterwards.
        Display *const outer = std::exchange(displayUnderConstruction, this);
        for (QQuickItem *child : root->childItems())
            adoptDescendants(child);
        displayUnderConstruction = outer;
    }
}

Display *Display::qmlAttachedProperties(QObject *object) {
    return new Display(object);
}

QQuickItem *Display::item() const {
    return qobject_cast<QQuickItem *>(m_attachee.data());
}

// Finds the nearest ancestor with attached values and follows it; any reparenting between this item and
// that ancestor starts the search again.
void Display::findInheritedSource() {
    // The old connections must go first, or every new search would add duplicates and leave this
    // object listening to former ancestors.
    for (const auto &connection : std::as_const(m_sourceConnections))
        disconnect(connection);
    m_sourceConnections.clear();
    m_parent = nullptr;
    m_settings = nullptr;

    // Watches each item from this one up to the child of the found ancestor. With A inside B
    // inside C and a Display on C, A and B are watched; a move of C is handled by C's own Display,
    // whose signals arrive here.
    for (QQuickItem *current = item(); current; current = current->parentItem()) {
        m_sourceConnections.append(connect(current, &QQuickItem::parentChanged, this, &Display::findInheritedSource));
        if ((m_parent = existingDisplay(current->parentItem()))) break;
    }

    if (m_parent) {
        m_sourceConnections.append(connect(m_parent, &Display::textScaleChanged, this, &Display::refresh));
        m_sourceConnections.append(connect(m_parent, &Display::reduceMotionChanged, this, &Display::refresh));
        m_sourceConnections.append(connect(m_parent, &QObject::destroyed, this, &Display::findInheritedSource));
    } else if ((m_settings = DisplaySettings::provided())) {
        m_sourceConnections.append(connect(m_settings, &DisplaySettings::textScaleChanged, this, &Display::refresh));
        m_sourceConnections.append(connect(m_settings, &DisplaySettings::reduceMotionChanged, this, &Display::refresh));
    }
    refresh();
}

// Items below this one that already follow an ancestor above it now follow this one instead.
void Display::adoptDescendants(QQuickItem *item) {
    if (Display *display = existingDisplay(item)) {
        if (display != this) display->findInheritedSource();
        // The walk stops at the first Display on each branch, because those further down follow it
        // or a nearer one and get changes through its signals.
        return;
    }
    for (QQuickItem *child : item->childItems())
        adoptDescendants(child);
}

void Display::refresh() {
    double scale = 1.0;
    bool reduce = false;
    if (m_parent) {
        scale = m_parent->textScale();
        reduce = m_parent->reduceMotion();
    } else if (m_settings) {
        scale = m_settings->textScale();
        reduce = m_settings->reduceMotion();
    }
    // An own value beats the inherited one. With 2.0 set here, a parent going from 1.5 to 1.25
    // changes nothing and emits nothing; after a reset the result is 1.25.
    scale = m_ownTextScale.value_or(scale);
    reduce = m_ownReduceMotion.value_or(reduce);
    // Emitting only on a real change ends the cascade at the first Display whose result stays the
    // same.
    if (scale != m_textScale) {
        m_textScale = scale;
        emit textScaleChanged();
    }
    if (reduce != m_reduceMotion) {
        m_reduceMotion = reduce;
        emit reduceMotionChanged();
    }
}

void Display::setTextScale(double scale) {
    m_ownTextScale = scale;
    refresh();
}

void Display::resetTextScale() {
    m_ownTextScale.reset();
    refresh();
}

void Display::setReduceMotion(bool reduce) {
    m_ownReduceMotion = reduce;
    refresh();
}

void Display::resetReduceMotion() {
    m_ownReduceMotion.reset();
    refresh();
}

} // namespace nimbral
