#pragma once

#include <QJSEngine>
#include <QPointer>

class QQmlEngine;

namespace nimbral {

// A QML singleton whose one instance is built and owned by C++ (main, a test fixture, the gallery) and
// handed to QML through the type's factory. Provide the instance before the engine first uses the type.
template <class T> class ProvidedSingleton {
public:
    static void provide(T *instance) { slot() = instance; }
    static T *provided() { return slot(); }

    static T *create(QQmlEngine *, QJSEngine *) {
        T *instance = slot();
        Q_ASSERT_X(instance, "ProvidedSingleton", "no instance was provided before QML used the type");
        if (instance) QJSEngine::setObjectOwnership(instance, QJSEngine::CppOwnership);
        return instance;
    }

private:
    static QPointer<T> &slot() {
        static QPointer<T> instance;
        return instance;
    }
};

} // namespace nimbral
