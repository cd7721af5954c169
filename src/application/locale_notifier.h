#pragma once

#include <QLocale>
#include <QObject>

namespace nimbral {

class PlayerController;

// The interface language for the views that depend on it; only the controller sets it, and only a
// different locale is announced.
class LocaleNotifier : public QObject {
    Q_OBJECT
public:
    explicit LocaleNotifier(QLocale initial) : m_value(std::move(initial)) {}

    const QLocale &value() const { return m_value; }

signals:
    void valueChanged();

private:
    friend class PlayerController;
    void setValue(const QLocale &value) {
        if (value == m_value) return;
        m_value = value;
        emit valueChanged();
    }

    QLocale m_value;
};

} // namespace nimbral
