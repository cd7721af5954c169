#pragma once

#include <QStringList>
#include <QtMessageHandler>

namespace nimbral::testing {

// Records every warning, critical and fatal message while it lives (QML errors, binding loops, failed
// imports, scene-graph complaints) and still passes them on, so a test or the gallery can fail on any.
// One collector at a time.
class QmlWarningCollector {
public:
    QmlWarningCollector();
    ~QmlWarningCollector();
    QmlWarningCollector(const QmlWarningCollector &) = delete;
    QmlWarningCollector &operator=(const QmlWarningCollector &) = delete;

    const QStringList &warnings() const { return m_warnings; }
    void clear() { m_warnings.clear(); }

private:
    static void handle(QtMsgType type, const QMessageLogContext &context, const QString &message);

    QStringList m_warnings;
    QtMessageHandler m_previous = nullptr;
};

} // namespace nimbral::testing
