#pragma once

#include "presentation/dialogs/settings/advanced_page_state.h"
#include "presentation/dialogs/settings/log_entries_model.h"

#include <QCoro/QCoroTask>
#include <QObject>
#include <QVariantMap>
#include <QtQmlIntegration>

namespace nimbral {

class SettingsWindowViewModel;

// The Advanced page: the external player handoff, the cast-photo switch, the technical summary and the
// diagnostics switch with its panel (telemetry, the guide diagnosis and the redacted event log, which can be
// copied, exported or cleared). It keeps nothing of its own; every recompute reads the controller. Notices
// show only while the window is open. UI thread only.
class AdvancedPageViewModel : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("The settings window owns its pages.")
    Q_PROPERTY(QVariantMap texts READ texts NOTIFY textsChanged)
    Q_PROPERTY(QVariantMap state READ stateMap NOTIFY stateChanged)
    Q_PROPERTY(LogEntriesModel *logEntries READ logEntries CONSTANT)

public:
    // The window is the parent and outlives the page.
    explicit AdvancedPageViewModel(SettingsWindowViewModel &window);

    QVariantMap texts() const { return m_texts; }
    QVariantMap stateMap() const;
    const AdvancedPageState &state() const { return m_state; }
    LogEntriesModel *logEntries() const { return m_logEntries; }

    Q_INVOKABLE void stopAndCopyStreamUrl();
    Q_INVOKABLE void setCastPhotosEnabled(bool enabled);
    Q_INVOKABLE void setDiagnosticsEnabled(bool enabled);
    Q_INVOKABLE void copyRedactedDiagnostics();
    Q_INVOKABLE void exportRedactedDiagnostics();
    Q_INVOKABLE void clearLog();

    QCoro::Task<> handleStopAndCopyStreamUrl();
    QCoro::Task<> copyRedactedDiagnosticsReport();
    QCoro::Task<> exportRedactedDiagnosticsToFile();

    void recompute();
    void rebuildTexts();

signals:
    void textsChanged();
    void stateChanged();

private:
    SettingsWindowViewModel &m_window;
    LogEntriesModel *m_logEntries = nullptr;
    QVariantMap m_texts;
    AdvancedPageState m_state;
    bool m_computed = false;
};

} // namespace nimbral
