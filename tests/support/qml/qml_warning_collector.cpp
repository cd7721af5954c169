/*
 * Hooks into Qt's message handling for the collector's lifetime: the static handler finds the live
 * object through a file-level pointer, records the message and forwards it to the handler that was
 * replaced.
 */
#include "support/qml/qml_warning_collector.h"

#include <QtGlobal>

namespace nimbral::testing {
namespace {

QmlWarningCollector *activeCollector = nullptr;

} // namespace

QmlWarningCollector::QmlWarningCollector() {
    Q_ASSERT(!activeCollector);
    // Set before the handler goes in, so the first message already finds its collector.
    activeCollector = this;
    m_previous = qInstallMessageHandler(&QmlWarningCollector::handle);
}

QmlWarningCollector::~QmlWarningCollector() {
    qInstallMessageHandler(m_previous);
    activeCollector = nullptr;
}

void QmlWarningCollector::handle(QtMsgType type, const QMessageLogContext &context, const QString &message) {
    if (activeCollector && type != QtDebugMsg && type != QtInfoMsg) {
        const QString category = context.category ? QString::fromUtf8(context.category) : QString();
        // Text from a category "qml" is stored as "qml: text"; the default category adds no
        // prefix.
        activeCollector->m_warnings.append(category.isEmpty() || category == QLatin1String("default")
                                               ? message
                                               : category + QLatin1String(": ") + message);
    }
    if (activeCollector && activeCollector->m_previous) activeCollector->m_previous(type, context, message);
}

} // namespace nimbral::testing
