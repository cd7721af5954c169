/*
 * Builds the language tiles and turns keys, hover and choices into requests to the view. Arrow
 * keys only emit focusRequested; the focused index changes when the view reports back through
 * optionFocused, which also asks for centring. A choice awaits the controller's language switch
 * before closing, while a dismissal closes at once. Both end in _close, where the open flag limits
 * the callback to one call.
 */
#include "presentation/dialogs/language/language_picker_view_model.h"

#include "application/player_controller.h"
#include "core/async/run_detached.h"
#include "core/logging/safe_logger.h"
#include "l10n/app_localizations.h"
#include "l10n/nimbral_localization.h"
#include "presentation/screens/app_identity.h"
#include "presentation/theme/l10n_bridge.h"

#include <QVariantMap>

namespace nimbral {

namespace {

// Must equal the size of languageOptions(): indexOfCode and select index the list up to this
// count, while _recompute makes one tile per option.
constexpr int kOptionCount = 9;

int indexOfCode(const QString &code) {
    const auto &options = NimbralLocalization::languageOptions();
    for (int i = 0; i < kOptionCount; ++i)
        if (options[static_cast<std::size_t>(i)].code == code) return i;
    return -1;
}

} // namespace

LanguagePickerViewModel::LanguagePickerViewModel(PlayerController &controller, L10nBridge &l10n,
                                                 std::function<void(QVariant)> close, QObject *parent)
    : QObject(parent), m_controller(controller), m_l10n(l10n), m_close(std::move(close)) {
    // Only the first two letters of the locale name are compared, so "pt_BR" is looked up as "pt".
    // A code outside the list gives -1, which max turns into the first tile.
    m_focusedIndex = std::max(0, indexOfCode(controller.uiLocale().name().left(2).toLower()));
    // The bridge follows the controller's locale; both are heard so neither order of their signals leaves
    // stale texts or a stale mark.
    connect(&controller.localeNotifier(), &LocaleNotifier::valueChanged, this, &LanguagePickerViewModel::_recompute);
    connect(&l10n, &L10nBridge::languageChanged, this, &LanguagePickerViewModel::_recompute);
    _recompute();
}

void LanguagePickerViewModel::_recompute() {
    const AppLocalizations &texts = m_l10n.localizations();
    m_title = texts.languagePickerTitle();
    m_subtitle = texts.languagePickerSubtitle();
    m_closeTooltip = texts.actionClose();
    const QString selected = NimbralLocalization::optionForLocale(m_controller.uiLocale()).code;
    m_options.clear();
    for (const NimbralLanguageOption &option : NimbralLocalization::languageOptions())
        m_options.append(QVariantMap{{QStringLiteral("code"), option.code},
                                     {QStringLiteral("name"), option.nativeName},
                                     {QStringLiteral("rightToLeft"), option.isRtl},
                                     {QStringLiteral("selected"), option.code == selected}});
    emit changed();
}

void LanguagePickerViewModel::shown() {
    if (!m_open) return;
    emit focusRequested(m_focusedIndex);
    emit centreRequested(m_focusedIndex);
}

void LanguagePickerViewModel::optionFocused(int index) {
    if (!m_open || index < 0 || index >= kOptionCount) return;
    if (index != m_focusedIndex) {
        m_focusedIndex = index;
        emit focusedIndexChanged();
    }
    emit centreRequested(index);
}

void LanguagePickerViewModel::optionHovered(int index, bool hovered) {
    if (!m_open) return;
    // Leaving a tile after the pointer entered another one must not clear the other's hover.
    const int next = hovered ? index : (m_hoveredIndex == index ? -1 : m_hoveredIndex);
    // With tile 2 hovered, a late leave from tile 1 keeps 2 and stops here.
    if (next == m_hoveredIndex) return;
    m_hoveredIndex = next;
    emit hoveredIndexChanged();
}

void LanguagePickerViewModel::_moveFocus(int step) {
    // C++ keeps the sign in %, hence the added count: from 0, step -1 gives -1, then 8, the last
    // tile; from 8, step 1 gives 0.
    emit focusRequested(((m_focusedIndex + step) % kOptionCount + kOptionCount) % kOptionCount);
}

bool LanguagePickerViewModel::handleKeyPress(int key) {
    switch (key) {
    case Qt::Key_Down: _moveFocus(1); return true;
    case Qt::Key_Up: _moveFocus(-1); return true;
    case Qt::Key_Home: emit focusRequested(0); return true;
    case Qt::Key_End: emit focusRequested(kOptionCount - 1); return true;
    case Qt::Key_Escape: dismiss(); return true;
    default: return false;
    }
}

bool LanguagePickerViewModel::activatesTile(int key, int modifiers) const {
    const auto mods = Qt::KeyboardModifiers(modifiers);
    // Keypad Enter arrives with KeypadModifier set, so that bit is masked out before the test for
    // no modifiers.
    if (key == Qt::Key_Enter) return (mods & ~Qt::KeypadModifier) == Qt::NoModifier;
    return (key == Qt::Key_Return || key == Qt::Key_Space) && mods == Qt::NoModifier;
}

LanguagePickerViewModel::TileLook LanguagePickerViewModel::tileLook(bool selected, bool focused, bool hovered) const {
    if (selected) return focused ? TileLook::SelectedFocused : TileLook::Selected;
    if (focused) return TileLook::Focused;
    return hovered ? TileLook::Hovered : TileLook::Plain;
}

QCoro::Task<> LanguagePickerViewModel::select(int index) {
    if (index < 0 || index >= kOptionCount) co_return;
    const QString code = NimbralLocalization::languageOptions()[static_cast<std::size_t>(index)].code;
    // The view model may be deleted during the await. This local weak pointer shows that without
    // touching a member.
    const std::weak_ptr<bool> alive = m_alive;
    co_await m_controller.setUiLanguage(code);
    if (alive.expired()) co_return;
    _close(code);
}

void LanguagePickerViewModel::choose(int index) {
    // The logger is captured instead of `this`, because a failure can arrive after the view model
    // is gone.
    SafeLogger *logger = &m_controller.logger();
    async::runDetached(select(index), [logger](QString failure) {
        logger->error(app_identity::lifecycleLogTag(), QStringLiteral("Language choice failed: ") + failure);
    });
}

void LanguagePickerViewModel::dismiss() {
    _close(QVariant());
}

void LanguagePickerViewModel::_close(const QVariant &result) {
    if (!m_open) return;
    // Cleared before the callback, so a nested call does nothing. No member is touched after the
    // callback, which may lead to this object's deletion.
    m_open = false;
    if (m_close) m_close(result);
}

} // namespace nimbral
