#pragma once

#include <QCoro/QCoroTask>
#include <QLocale>
#include <QObject>
#include <QString>
#include <QVariantList>
#include <QtQmlIntegration>
#include <functional>
#include <memory>

namespace nimbral {

class L10nBridge;
class PlayerController;

// The nine interface languages, one tile each. The focused index is the tile that has or last had the
// keyboard focus: set at opening from the current language and afterwards only by a tile gaining focus,
// so the arrows move from it even while the close button holds the focus. A choice switches the language
// through the controller and only then closes with its code; every other way out closes without one.
class LanguagePickerViewModel : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("The dialog's opener builds its view model.")
    Q_PROPERTY(QString title READ title NOTIFY changed)
    Q_PROPERTY(QString subtitle READ subtitle NOTIFY changed)
    Q_PROPERTY(QString closeTooltip READ closeTooltip NOTIFY changed)
    // One map per language in list order: code, name, rightToLeft, selected.
    Q_PROPERTY(QVariantList options READ options NOTIFY changed)
    Q_PROPERTY(int focusedIndex READ focusedIndex NOTIFY focusedIndexChanged)
    Q_PROPERTY(int hoveredIndex READ hoveredIndex NOTIFY hoveredIndexChanged)

public:
    // How a tile looks, by the rows of its state table.
    enum class TileLook { SelectedFocused, Selected, Focused, Hovered, Plain };
    Q_ENUM(TileLook)

    // `close` completes the dialog with the chosen code, or with nothing for an invalid QVariant; it is
    // called at most once. The controller and the bridge must outlive the view model.
    LanguagePickerViewModel(PlayerController &controller, L10nBridge &l10n, std::function<void(QVariant)> close,
                            QObject *parent = nullptr);

    QString title() const { return m_title; }
    QString subtitle() const { return m_subtitle; }
    QString closeTooltip() const { return m_closeTooltip; }
    QVariantList options() const { return m_options; }
    int focusedIndex() const { return m_focusedIndex; }
    int hoveredIndex() const { return m_hoveredIndex; }
    bool isOpen() const { return m_open; }

    // After the first frame: asks for the focus on the focused tile.
    Q_INVOKABLE void shown();
    // A tile gained the focus, in whatever way.
    Q_INVOKABLE void optionFocused(int index);
    Q_INVOKABLE void optionHovered(int index, bool hovered);
    // A key press or repeat the focused control did not take; true when the dialog handled it.
    Q_INVOKABLE bool handleKeyPress(int key);
    // Enter, keypad Enter or Space without other modifiers activates a focused tile.
    Q_INVOKABLE bool activatesTile(int key, int modifiers) const;
    Q_INVOKABLE nimbral::LanguagePickerViewModel::TileLook tileLook(bool selected, bool focused, bool hovered) const;
    Q_INVOKABLE void choose(int index);
    // The close button: no result.
    Q_INVOKABLE void dismiss();

    // The awaitable form of `choose`.
    QCoro::Task<> select(int index);

signals:
    void changed();
    void focusedIndexChanged();
    void hoveredIndexChanged();
    // The view moves the focus to this tile; gaining it comes back through optionFocused.
    void focusRequested(int index);
    // The view scrolls this tile to the middle of the list.
    void centreRequested(int index);

private:
    void _recompute();
    void _close(const QVariant &result);
    void _moveFocus(int step);

    PlayerController &m_controller;
    L10nBridge &m_l10n;
    std::function<void(QVariant)> m_close;
    std::shared_ptr<bool> m_alive = std::make_shared<bool>(true);
    QString m_title;
    QString m_subtitle;
    QString m_closeTooltip;
    QVariantList m_options;
    int m_focusedIndex = 0;
    int m_hoveredIndex = -1;
    bool m_open = true;
};

} // namespace nimbral
