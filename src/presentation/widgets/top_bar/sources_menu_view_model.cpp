/*
 * Turns the captured saved sources into menu rows and routes the chosen row's value to a
 * controller operation or a dialog opener. capture() only stores data; open() builds the rows from
 * it and from the controller's current state, so a capture made while the menu is open leaves the
 * shown rows alone until the next open(). Each change of the open flag goes with one overlay call
 * on the home screen, so the methods test the flag before they report anything.
 */
#include "presentation/widgets/top_bar/sources_menu_view_model.h"

#include "application/player_controller.h"
#include "presentation/screens/home_screen_state.h"
#include "presentation/theme/l10n_bridge.h"

namespace nimbral {

SourcesMenuViewModel::SourcesMenuViewModel(PlayerController &controller, HomeScreenState &home, L10nBridge &l10n,
                                           const UpperBandOpeners &openers, QObject *parent)
    : QObject(parent), m_controller(controller), m_home(home), m_l10n(l10n), m_openers(openers) {}

void SourcesMenuViewModel::capture(std::vector<SavedSourceRecord> records,
                                   std::optional<SavedSourceRecord> activeRecord) {
    m_records = std::move(records);
    m_activeRecord = std::move(activeRecord);
}

QVariantList SourcesMenuViewModel::entries() const {
    QVariantList list;
    for (const SourcesMenuEntry &row : m_rows)
        list.append(row.toVariant());
    return list;
}

bool SourcesMenuViewModel::_refreshAllowed() const {
    return (m_controller.activeSourceDescriptor() || m_controller.activeSourceId()) &&
           !m_controller.isPlaylistLoading();
}

void SourcesMenuViewModel::open() {
    m_rows = sourcesMenuEntries(m_l10n.localizations(), m_records, m_activeRecord, m_controller.activeSourceId(),
                                _refreshAllowed());
    emit entriesChanged();
    // Opening an open menu still rebuilds its rows, but a second overlayOpened() would have no
    // matching overlayClosed().
    if (m_isOpen) return;
    _setOpen(true);
    m_home.overlayOpened();
}

void SourcesMenuViewModel::cancel() {
    if (!m_isOpen) return;
    _setOpen(false);
    m_home.overlayClosed();
}

void SourcesMenuViewModel::choose(const QString &value) {
    // A choice that arrives while the menu is closed is still handled; only the closing is
    // skipped, so that overlayClosed() is not reported twice.
    if (m_isOpen) {
        _setOpen(false);
        m_home.overlayClosed();
    }
    _handleSelection(value);
}

void SourcesMenuViewModel::_setOpen(bool open) {
    m_isOpen = open;
    emit isOpenChanged();
}

void SourcesMenuViewModel::_handleSelection(const QString &value) {
    static const QString selectPrefix = QStringLiteral("select:");
    if (value.startsWith(selectPrefix)) {
        // The id is all that follows the prefix: "select:abc" selects "abc".
        runControllerOperation(m_controller, m_controller.selectSavedSource(value.mid(selectPrefix.size())),
                               "Selecting a saved source");
    } else if (value == u"cloud_reload") {
        runControllerOperation(m_controller, m_controller.reloadCompanionAndPlaylists(), "Cloud reload");
    } else if (value == u"account_device") {
        m_openers.openAccountDevice();
    } else if (value == u"manage_sources") {
        m_openers.openManageSources();
    } else if (value == u"add_xtream") {
        m_openers.openXtreamLogin();
    } else if (value == u"add_m3u") {
        m_openers.openImport();
    } else if (value == u"direct_stream") {
        m_openers.openDirectStream();
    } else if (value == u"refresh_active") {
        // Checked again: an import may have started while the menu was open.
        if (_refreshAllowed())
            runControllerOperation(m_controller, m_controller.refreshCurrentSource(), "Refreshing the library");
    } else if (!m_activeRecord) {
        // The values below act on the active record, so this branch keeps them from dereferencing
        // an empty optional. A value that matches no branch does nothing.
        return;
    } else if (value == u"rename_active") {
        m_openers.openRenamePlaylist(*m_activeRecord);
    } else if (value == u"edit_active") {
        m_openers.openEditSource(*m_activeRecord);
    } else if (value == u"remove_active") {
        // Takes the id from the record of the last capture, not from one read from the controller
        // now.
        runControllerOperation(m_controller, m_controller.removeSource(m_activeRecord->sourceId()),
                               "Removing a source");
    }
}

} // namespace nimbral
