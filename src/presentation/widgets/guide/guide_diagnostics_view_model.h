#pragma once

#include <QObject>
#include <QString>
#include <QVariantList>
#include <QtQmlIntegration>

namespace nimbral {

class GuideViewModel;
class PlayerController;

// The guide's diagnostics panel: shown while diagnostics are on and expanded, with its eight fields read at
// each recompute of the guide. English in every language. UI thread only.
class GuideDiagnosticsViewModel : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("The home screen builds the guide diagnostics' view model.")
    Q_PROPERTY(bool shown READ shown NOTIFY changed)
    Q_PROPERTY(QVariantList fields READ fields NOTIFY changed)
    Q_PROPERTY(QString title READ title CONSTANT)
    Q_PROPERTY(QString hideLabel READ hideLabel CONSTANT)

public:
    // Both must outlive the view model.
    GuideDiagnosticsViewModel(PlayerController &controller, GuideViewModel &guide, QObject *parent = nullptr);

    bool shown() const { return m_shown; }
    // {label, key, value} per field, in order.
    const QVariantList &fields() const { return m_fields; }
    QString title() const;
    QString hideLabel() const;

    Q_INVOKABLE void hide();
    Q_INVOKABLE double panelHeight(double windowHeight) const;

    void recompute();

signals:
    void changed();

private:
    PlayerController &m_controller;
    GuideViewModel &m_guide;
    bool m_shown = false;
    QVariantList m_fields;
};

} // namespace nimbral
