/*
 * Runs a rename form through editing, saving and closing. submit() validates the name and starts
 * _rename() detached, which awaits the rename and passes the outcome to _finish(), and that either
 * closes the dialog or shows an error. m_saving blocks typing, a second submit and cancel() in the
 * meantime, while m_closed keeps the close callback to one call.
 */
#include "presentation/dialogs/sources/rename_view_model.h"

#include "application/failure_text.h"
#include "core/async/run_detached.h"
#include "core/logging/safe_logger.h"
#include "core/text/text.h"
#include "l10n/app_localizations.h"
#include "l10n/nimbral_localization_build_context.h"
#include "presentation/theme/l10n_bridge.h"

#include <exception>

namespace nimbral {
namespace {

const QString kRenameFailed = QStringLiteral("Could not rename playlist.");

} // namespace

RenameViewModel::RenameViewModel(RenamePlaylistDialogInputs inputs, std::function<void(QVariant)> close,
                                 L10nBridge &l10n, SafeLogger &logger, QObject *parent)
    : QObject(parent), m_inputs(std::move(inputs)), m_close(std::move(close)), m_l10n(&l10n), m_logger(logger),
      m_name(m_inputs.initialName) {
    _buildTexts();
    connect(&l10n, &L10nBridge::languageChanged, this, [this] {
        _buildTexts();
        emit textsChanged();
        // error() translates when it is read, so a shown error has to be read again after a
        // language change.
        emit stateChanged();
    });
}

RenameViewModel::~RenameViewModel() = default;

void RenameViewModel::_buildTexts() {
    if (!m_l10n) return;
    const AppLocalizations &l10n = m_l10n->localizations();
    m_texts = {
        {QStringLiteral("title"), l10n.renamePlaylistTitle()},
        {QStringLiteral("subtitle"), l10n.renamePlaylistSubtitle()},
        {QStringLiteral("closeTooltip"), l10n.actionClose()},
        {QStringLiteral("nameLabel"), l10n.xtreamPlaylistNameLabel()},
        {QStringLiteral("nameHint"), l10n.xtreamPlaylistNameHint()},
        {QStringLiteral("cancel"), l10n.actionCancel()},
        {QStringLiteral("save"), l10n.renamePlaylistSaveButton()},
        {QStringLiteral("saving"), l10n.xtreamSavingButton()},
    };
}

QString RenameViewModel::error() const {
    if (!m_error) return {};
    // Without the bridge the stored phrase is shown untranslated.
    return m_l10n ? nimbral::tr(m_l10n->localizations(), *m_error) : *m_error;
}

void RenameViewModel::setName(const QString &text) {
    // Text equal to the current name returns early, so a field writing back its own value causes
    // no signal and keeps the error.
    if (m_saving || m_name == text) return;
    m_name = text;
    emit nameChanged();
    if (!m_error) return;
    m_error.reset();
    emit stateChanged();
}

void RenameViewModel::submit() {
    if (m_saving || m_closed) return;
    // The validator returns a message for a refused name and nothing for a valid one.
    if (const std::optional<QString> blank = SavedSourceRecord::validatePlaylistName(m_name)) {
        m_error = *blank;
        emit stateChanged();
        return;
    }
    m_error.reset();
    m_saving = true;
    emit stateChanged();
    SafeLogger *logger = &m_logger;
    async::runDetached(_rename(text::trim(m_name)), [logger](QString failure) {
        logger->error(QStringLiteral("RenamePlaylist"), QStringLiteral("Rename failed: ") + failure);
    });
}

QCoro::Task<> RenameViewModel::_rename(QString name) {
    const std::weak_ptr<bool> alive = m_alive;
    RenameViewModel *const self = this;
    SafeLogger *const logger = &m_logger;
    // Copied into the coroutine because the Close icon works during a save and can take the view
    // model, with m_inputs, away before the rename ends.
    const auto send = m_inputs.submit;
    // Stays false when the rename throws, so an exception and a refusal end in the same error.
    bool renamed = false;
    try {
        QCoro::Task<bool> renaming = send(std::move(name));
        renamed = co_await std::move(renaming);
    } catch (const std::exception &failure) {
        // A failed save of the source index reads as a refusal.
        logger->error(QStringLiteral("RenamePlaylist"), QStringLiteral("Rename failed: ") + failureTextForm(failure));
    }
    // Checked before self is used, as the view model may be gone after the wait.
    if (alive.expired()) co_return;
    self->_finish(renamed);
}

void RenameViewModel::_finish(bool renamed) {
    // Closed during the save: the outcome is dropped, and the dialog has already answered false.
    if (m_closed) return;
    if (renamed) {
        m_closed = true;
        if (m_close) m_close(true);
        return;
    }
    m_saving = false;
    m_error = kRenameFailed;
    emit stateChanged();
}

void RenameViewModel::cancel() {
    if (m_saving) return;
    close();
}

void RenameViewModel::close() {
    if (m_closed) return;
    m_closed = true;
    if (m_close) m_close(false);
}

} // namespace nimbral
