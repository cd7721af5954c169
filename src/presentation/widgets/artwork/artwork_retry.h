#pragma once

#include <QObject>
#include <QtQmlIntegration>

class QJSEngine;
class QQmlEngine;

namespace nimbral {

class ArtworkCacheNotifier;

// Tells the artwork views of an engine when a picture that failed may be asked for again: each time the cache
// behind the engine's "image://art" provider forgets its failures, as a Refresh makes it. An engine without that
// provider never tells. UI thread.
class ArtworkRetry : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON

public:
    // Qt 6.4 builds a singleton with its default constructor when it has one, passing over the factory: none here.
    explicit ArtworkRetry(ArtworkCacheNotifier *notifier);

    static ArtworkRetry *create(QQmlEngine *engine, QJSEngine *);

signals:
    void askAgain();
};

} // namespace nimbral
