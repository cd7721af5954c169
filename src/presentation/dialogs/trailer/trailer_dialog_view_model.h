#pragma once

#include "infrastructure/desktop/browser_launcher.h"
#include "infrastructure/trailer/trailer_embed_controller.h"

#include <QColor>
#include <QObject>
#include <QPointer>
#include <QSizeF>
#include <QString>
#include <QtQmlIntegration>
#include <functional>
#include <memory>
#include <optional>

class QQuickItem;

namespace nimbral {

class L10nBridge;

// What the trailer dialog is opened with besides its controller.
struct TrailerDialogInputs {
    QString title;
    QString trailerUrl;
    // Leaves the route; the dialog calls it once its controller is torn down.
    std::function<void()> closeRoute;
    // The stage's player area exists; loading starts here.
    std::function<void(QQuickItem *)> onSurfaceAttached;
};

// The trailer dialog: its header, the stage body of the controller's status and the ways out. The first
// close request latches: a second one, or a late controller change, does nothing while the teardown runs.
class TrailerDialogViewModel : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("The trailer modal builds its view model.")
    Q_PROPERTY(QString title READ title CONSTANT)
    Q_PROPERTY(QString subtitle READ subtitle CONSTANT)
    Q_PROPERTY(int status READ status NOTIFY changed)
    Q_PROPERTY(QString bodyKey READ bodyKey NOTIFY changed)
    Q_PROPERTY(bool showsHeaderBrowserButton READ showsHeaderBrowserButton NOTIFY changed)
    Q_PROPERTY(QString openInBrowserLabel READ openInBrowserLabel CONSTANT)
    Q_PROPERTY(QString closeLabel READ closeLabel CONSTANT)
    Q_PROPERTY(QString loadingText READ loadingText CONSTANT)
    Q_PROPERTY(QString panelTitle READ panelTitle NOTIFY changed)
    Q_PROPERTY(QString panelMessage READ panelMessage NOTIFY changed)
    Q_PROPERTY(int panelGlyph READ panelGlyph NOTIFY changed)
    Q_PROPERTY(QColor panelColor READ panelColor NOTIFY changed)
    Q_PROPERTY(bool showsPanelBrowserButton READ showsPanelBrowserButton CONSTANT)
    Q_PROPERTY(bool showsRuntimeGuide READ showsRuntimeGuide NOTIFY changed)
    Q_PROPERTY(QString runtimeNote READ runtimeNote CONSTANT)
    Q_PROPERTY(bool closing READ isClosing NOTIFY closingChanged)

public:
    // The controller is the modal's; the launcher and the language bridge must outlive this.
    TrailerDialogViewModel(TrailerDialogInputs inputs, TrailerEmbedController &controller,
                           std::shared_ptr<BrowserLauncher> launcher, const L10nBridge &l10n,
                           QObject *parent = nullptr);
    // Tears the controller down when no close request did.
    ~TrailerDialogViewModel() override;

    QString title() const { return m_inputs.title; }
    QString subtitle() const;
    int status() const { return static_cast<int>(m_status); }
    QString bodyKey() const;
    bool showsHeaderBrowserButton() const;
    QString openInBrowserLabel() const;
    QString closeLabel() const;
    QString loadingText() const;
    QString panelTitle() const;
    QString panelMessage() const;
    int panelGlyph() const;
    QColor panelColor() const;
    bool showsPanelBrowserButton() const { return m_normalizedBrowserUrl.has_value(); }
    bool showsRuntimeGuide() const { return m_status == TrailerEmbedStatus::missingWebView2Runtime; }
    QString runtimeNote() const;
    bool isClosing() const { return m_isClosing; }
    std::optional<QString> normalizedBrowserUrl() const { return m_normalizedBrowserUrl; }

    Q_INVOKABLE QSizeF stageSize(double width, double height) const;
    Q_INVOKABLE void attachSurface(QQuickItem *surface);
    // Escape, the two close buttons and the page's escape.
    Q_INVOKABLE void requestClose();
    Q_INVOKABLE void openInBrowser();

signals:
    void changed();
    void closingChanged();

private:
    QCoro::Task<> _closeModal();
    void _onControllerUpdated();
    bool _isEnglish() const;

    TrailerDialogInputs m_inputs;
    QPointer<TrailerEmbedController> m_controller;
    std::shared_ptr<BrowserLauncher> m_launcher;
    const L10nBridge &m_l10n;
    std::optional<QString> m_normalizedBrowserUrl;
    TrailerEmbedStatus m_status = TrailerEmbedStatus::loading;
    std::optional<QString> m_errorTitle;
    std::optional<QString> m_errorMessage;
    std::optional<WebViewStartRefusal> m_startRefusal;
    bool m_isClosing = false;
    bool m_surfaceAttached = false;
};

} // namespace nimbral
