/*
 * Opens the dialogs of the home screen and carries their answers back to the controller. A typical
 * opener fills an inputs struct with callbacks, builds a view model around a RouterCloser, and
 * lets routedRequest join both into a DialogRequest for the router. _open hands back an awaitable
 * task, while _openDetached and _runDetached let the work run and log a failure. Since a dialog
 * can outlive this object, callbacks hold a QPointer to it or the bare controller pointer, and
 * code that still needs the object after a wait checks that pointer and the home state first.
 */
#include "presentation/screens/home_screen_dialogs.h"

#include "presentation/dialogs/account/account_device_dialog_request.h"
#include "presentation/dialogs/guide/epg_mapping_view_model.h"
#include "presentation/dialogs/guide/xmltv_config_view_model.h"
#include "presentation/dialogs/import/direct_stream_view_model.h"
#include "presentation/dialogs/import/playlist_import_view_model.h"
#include "presentation/dialogs/import/xtream_login_view_model.h"
#include "presentation/dialogs/language/language_picker_view_model.h"
#include "presentation/dialogs/parental/parental_pin_view_model.h"
#include "presentation/dialogs/routed_file_dialog_service.h"
#include "presentation/dialogs/search/global_search_view_model.h"
#include "presentation/dialogs/settings/licenses_page_view_model.h"
#include "presentation/dialogs/settings/settings_window_view_model.h"
#include "presentation/dialogs/sources/manage_sources_view_model.h"
#include "presentation/dialogs/sources/remove_source_confirmation.h"
#include "presentation/dialogs/sources/rename_view_model.h"
#include "presentation/dialogs/track_selector/track_selector_view_model.h"
#include "presentation/theme/l10n_bridge.h"
#include "presentation/widgets/controls/glyph_item.h"

#include "application/player_controller.h"
#include "core/async/run_detached.h"
#include "core/logging/safe_logger.h"
#include "presentation/dialogs/dialog_router.h"
#include "presentation/screens/app_identity.h"
#include "presentation/screens/home_screen_state.h"

#include <QPointer>

namespace nimbral {
namespace {

// Fills in just the name and the inputs; source, view model, key and tracking stay at the
// request's defaults until the caller sets them.
DialogRequest requestFor(const QString &component, std::any inputs) {
    DialogRequest request;
    request.component = component;
    request.inputs = std::move(inputs);
    return request;
}

// The guide has no list of its own here and ends at the live categories, as liveTv does. The
// returned shared pointer may be null, so handleSelectCategory tests it before iterating.
const PlaylistCategoryListPtr &categoriesOf(const PlayerController &controller, ContentSection section) {
    switch (section) {
    case ContentSection::movies: return controller.movieCategories();
    case ContentSection::series: return controller.seriesCategories();
    case ContentSection::liveTv:
    case ContentSection::tvGuide: break;
    }
    return controller.liveCategories();
}

// Closes a dialog through the router by its view model, which is made after the closer.
struct RouterCloser {
    DialogRouter *router = nullptr;
    // Copies of a closer share this slot. The view model receives its copy while the slot is still
    // empty and routedRequest fills it afterwards, so the earlier copy then finds the object too;
    // a plain pointer member would stay empty in that copy.
    std::shared_ptr<QPointer<QObject>> viewModel = std::make_shared<QPointer<QObject>>();

    void operator()(const QVariant &result) const {
        // The slot is null before routedRequest has filled it and again once the view model is
        // destroyed. A close that comes too early or too late therefore does nothing, instead of
        // handing the router a dangling pointer.
        if (*viewModel) router->close(*viewModel, result);
    }
};

// Joins a finished view model to its closer and its QML file, given relative to the dialogs
// folder: `sources/RoutedRenamePlaylistDialog.qml` becomes
// `qrc:/Nimbral/dialogs/sources/RoutedRenamePlaylistDialog.qml`. The closer must share its slot
// with the one the view model was built with, or the view model's close calls would find nothing
// to close.
template <typename ViewModel>
DialogRequest routedRequest(const QString &component, const QString &qmlFile, std::any inputs,
                            std::unique_ptr<ViewModel> viewModel, const RouterCloser &closer) {
    *closer.viewModel = viewModel.get();
    DialogRequest request = requestFor(component, std::move(inputs));
    request.source = QUrl(QStringLiteral("qrc:/Nimbral/dialogs/") + qmlFile);
    // The slot had to be filled before this move, which leaves `viewModel` null while the object
    // itself keeps its address.
    request.viewModel = std::move(viewModel);
    return request;
}

// Takes the place of the confirmation once the openers are gone, so a removal that can no longer
// be asked about counts as refused.
QCoro::Task<bool> answeredNo() {
    co_return false;
}

// QVariant::toBool converts other types as well, so the number 1 would pass as true. Testing the
// type first accepts a real bool alone, and the empty QVariant of a dialog closed without an
// answer gives false.
bool isExactlyTrue(const QVariant &result) {
    return result.metaType().id() == QMetaType::Bool && result.toBool();
}

// Takes its collaborators as parameters rather than from the openers, so the settings window can
// still ask for the PIN when they are gone. The view model must be built before the request takes
// `inputs` by move.
DialogRequest parentalPinRequest(PlayerController &controller, DialogRouter &router, L10nBridge &l10n,
                                 ParentalPinDialogInputs inputs) {
    const RouterCloser closer{&router};
    auto viewModel = std::make_unique<ParentalPinViewModel>(controller, inputs, closer, l10n);
    DialogRequest request =
        routedRequest(QStringLiteral("ParentalPinDialog"), QStringLiteral("parental/RoutedParentalPinDialog.qml"),
                      std::move(inputs), std::move(viewModel), closer);
    request.key = QStringLiteral("parental_pin_dialog");
    return request;
}

QCoro::Task<> nothingToShow() {
    co_return;
}

} // namespace

HomeScreenDialogs::HomeScreenDialogs(PlayerController &controller, HomeScreenState &homeState, DialogRouter &router,
                                     L10nBridge &l10n, PlaybackTimerSource &timers, QObject *parent)
    : QObject(parent), m_controller(controller), m_homeState(homeState), m_router(router), m_l10n(l10n),
      m_timers(timers), m_fileDialogs(std::make_shared<RoutedFileDialogService>(router)) {}

void HomeScreenDialogs::openImportDialog(std::optional<SavedSourceRecord> editingSource,
                                         std::optional<SavedSourceSecret> editingSecret) {
    // Both values are moved into the coroutine's own frame, because this method returns while the
    // dialog is still open.
    _runDetached(_showImportDialog(std::move(editingSource), std::move(editingSecret)),
                 QStringLiteral("import dialog"));
}

void HomeScreenDialogs::openXtreamLoginDialog(std::optional<SavedSourceRecord> editingSource,
                                              std::optional<SavedSourceSecret> editingSecret) {
    _runDetached(_showXtreamLoginDialog(std::move(editingSource), std::move(editingSecret)),
                 QStringLiteral("Xtream sign-in dialog"));
}

// Serves a new import and an edit alike: with a record its id goes into each submission, without
// one the id stays empty. Nothing after the wait touches the openers, so no check is needed there.
QCoro::Task<> HomeScreenDialogs::_showImportDialog(std::optional<SavedSourceRecord> record,
                                                   std::optional<SavedSourceSecret> secret) {
    PlayerController *controller = &m_controller;
    const QPointer<HomeScreenDialogs> self(this);
    const std::optional<QString> sourceId =
        record ? std::optional<QString>(record->sourceId()) : std::optional<QString>();

    PlaylistImportDialogInputs inputs;
    inputs.prefill = importPrefill(record, secret);
    inputs.submitFile = [controller, sourceId](QString path, FileImportOptions options) {
        // Overwrites whatever the dialog put into the options, so the dialog need not know which
        // source is being edited.
        options.existingSourceId = sourceId;
        return controller->loadPlaylistFromFile(std::move(path), std::move(options));
    };
    inputs.submitUrl = [controller, sourceId](QString address, UrlImportOptions options) {
        options.existingSourceId = sourceId;
        return controller->loadPlaylistFromUrl(std::move(address), std::move(options));
    };
    inputs.cancel = [controller] { controller->cancelPlaylistLoad(); };
    // Needs the openers themselves, unlike the controller callbacks around it, hence the guarded
    // pointer: once they are gone the call does nothing.
    inputs.openXtreamLogin = [self] {
        if (self) self->openXtreamLoginDialog();
    };
    inputs.errorTitle = [controller] { return controller->playlistErrorTitle(); };
    inputs.errorMessage = [controller] { return controller->playlistErrorMessage(); };
    // Evaluated each time the dialog asks, not once at opening. A fallback address must be waiting
    // and no load may be running, so the offer is withdrawn while a load is in progress.
    inputs.offersPlainM3uFallback = [controller] {
        return controller->pendingM3uFallbackUrl().has_value() && !controller->isPlaylistLoading();
    };
    const RouterCloser closer{&m_router};
    // The closer goes in directly, so this view model can pass a result when it closes; those
    // given a lambda around `closer(QVariant())` can close but not answer.
    auto viewModel = std::make_unique<PlaylistImportViewModel>(inputs, closer, m_fileDialogs, m_l10n);
    co_await _open(routedRequest(QStringLiteral("PlaylistImportDialog"),
                                 QStringLiteral("import/RoutedPlaylistImportDialog.qml"), std::move(inputs),
                                 std::move(viewModel), closer));
}

// Follows the same pattern as _showImportDialog, but the prefill also draws on the last server
// address, user name and stream format held by the controller, read once while the dialog is being
// built.
QCoro::Task<> HomeScreenDialogs::_showXtreamLoginDialog(std::optional<SavedSourceRecord> record,
                                                        std::optional<SavedSourceSecret> secret) {
    PlayerController *controller = &m_controller;
    const std::optional<QString> sourceId =
        record ? std::optional<QString>(record->sourceId()) : std::optional<QString>();

    XtreamLoginDialogInputs inputs;
    inputs.prefill = xtreamPrefill(
        record, secret,
        {m_controller.lastXtreamServerUrl(), m_controller.lastXtreamUsername(), m_controller.lastXtreamStreamFormat()});
    inputs.connect = [controller, sourceId](XtreamCredentials credentials, XtreamConnectOptions options) {
        options.existingSourceId = sourceId;
        return controller->connectXtreamCodes(std::move(credentials), std::move(options));
    };
    inputs.cancel = [controller] { controller->cancelPlaylistLoad(); };
    const RouterCloser closer{&m_router};
    auto viewModel = std::make_unique<XtreamLoginViewModel>(inputs, closer, m_l10n);
    co_await _open(routedRequest(QStringLiteral("XtreamLoginDialog"),
                                 QStringLiteral("import/RoutedXtreamLoginDialog.qml"), std::move(inputs),
                                 std::move(viewModel), closer));
}

// Fetches the stored secret first and then picks the dialog by the record's kind: xtream opens the
// sign-in form, any other kind the import form. A missing secret does not stop the edit; the empty
// optional is passed on.
QCoro::Task<> HomeScreenDialogs::openEditSourceDialog(SavedSourceRecord record) {
    const QPointer<HomeScreenDialogs> self(this);
    const std::optional<SavedSourceSecret> secret = co_await m_controller.getSourceSecretForEditing(record.sourceId());
    // The wait can outlast the openers. `self` has to be tested first, since _isScreenGone reads a
    // member and must not run on a destroyed object.
    if (!self || self->_isScreenGone()) co_return;
    if (record.kind() == SavedSourceKind::xtream)
        co_await _showXtreamLoginDialog(std::move(record), secret);
    else
        co_await _showImportDialog(std::move(record), secret);
}

QCoro::Task<> HomeScreenDialogs::openRenamePlaylistDialog(SavedSourceRecord record) {
    PlayerController *controller = &m_controller;
    RenamePlaylistDialogInputs inputs;
    inputs.initialName = record.playlistName();
    // Captures the id by value, because `record` belongs to this coroutine while the callback is
    // held by the dialog.
    inputs.submit = [controller, sourceId = record.sourceId()](QString name) {
        return controller->renameSource(sourceId, std::move(name));
    };
    const RouterCloser closer{&m_router};
    auto viewModel = std::make_unique<RenameViewModel>(inputs, closer, m_l10n, m_controller.logger());
    co_await _open(routedRequest(QStringLiteral("RenamePlaylistDialog"),
                                 QStringLiteral("sources/RoutedRenamePlaylistDialog.qml"), std::move(inputs),
                                 std::move(viewModel), closer));
}

// The callbacks for renaming, editing and adding start another dialog and return at once. Removal
// returns a task instead, because the window needs the answer before it goes on.
void HomeScreenDialogs::openManageSourcesDialog() {
    ManageSourcesDialogInputs inputs;
    inputs.rename = _sourceOpener(&HomeScreenDialogs::openRenamePlaylistDialog);
    inputs.edit = _sourceOpener(&HomeScreenDialogs::openEditSourceDialog);
    inputs.addXtreamAccount = _opener([](HomeScreenDialogs &d) { d.openXtreamLoginDialog(); });
    inputs.addM3uPlaylist = _opener([](HomeScreenDialogs &d) { d.openImportDialog(); });
    inputs.confirmRemove = [self = QPointer<HomeScreenDialogs>(this)](SavedSourceRecord record) {
        return self ? self->confirmRemoveSource(std::move(record)) : answeredNo();
    };
    const RouterCloser closer{&m_router};
    auto viewModel = std::make_unique<ManageSourcesViewModel>(
        m_controller, inputs, [closer] { closer(QVariant()); }, m_l10n);
    _openDetached(routedRequest(QStringLiteral("ManageSourcesDialog"),
                                QStringLiteral("sources/RoutedManageSourcesDialog.qml"), std::move(inputs),
                                std::move(viewModel), closer));
}

// Not a coroutine itself: it passes on the confirmation's task, so no frame here refers to this
// object while the question is open.
QCoro::Task<bool> HomeScreenDialogs::confirmRemoveSource(SavedSourceRecord record) {
    return RemoveSourceConfirmation::ask(m_router, std::move(record));
}

void HomeScreenDialogs::openAccountDeviceDialog() {
    _runDetached(showAccountDeviceDialog(), QStringLiteral("account and device dialog"));
}

// For callers that need to know when the dialog has closed; openAccountDeviceDialog starts the
// same task and leaves it running.
QCoro::Task<> HomeScreenDialogs::showAccountDeviceDialog() {
    co_await _open(accountDeviceDialogRequest(m_controller, m_router, m_clipboard, m_openInBrowser));
}

void HomeScreenDialogs::openPlaybackSettingsDialog(SettingsSection initialSection) {
    PlaybackSettingsDialogInputs inputs;
    inputs.initialSection = initialSection;
    inputs.onAddXtreamAccount = _opener([](HomeScreenDialogs &d) { d.openXtreamLoginDialog(); });
    inputs.onImportPlaylist = _opener([](HomeScreenDialogs &d) { d.openImportDialog(); });
    inputs.onOpenDirectStream = _opener([](HomeScreenDialogs &d) { d.openDirectStreamDialog(); });
    inputs.onRenamePlaylist = _sourceOpener(&HomeScreenDialogs::openRenamePlaylistDialog);
    inputs.onEditSource = _sourceOpener(&HomeScreenDialogs::openEditSourceDialog);
    // The toggle is looked up when the switch is used, so one set after the window opened still
    // takes effect. Calling an unset std::function would throw std::bad_function_call, hence the
    // inner test.
    inputs.onToggleFullscreen = _opener([](HomeScreenDialogs &d) {
        if (d.m_toggleFullscreen) d.m_toggleFullscreen();
    });
    _openDetached(playbackSettingsRequest(std::move(inputs)));
}

// Builds the request without opening it, so the caller decides how to run it. The callbacks
// collected in `openers` serve a window that may still be up when this object is gone, so each
// tests a guarded pointer at the time of the call.
DialogRequest HomeScreenDialogs::playbackSettingsRequest(PlaybackSettingsDialogInputs inputs) {
    PlayerController *controller = &m_controller;
    const QPointer<DialogRouter> router(&m_router);
    const QPointer<L10nBridge> l10n(&m_l10n);
    SettingsWindowOpeners openers;
    const QPointer<HomeScreenDialogs> self(this);
    openers.confirmRemoveSource = [self](SavedSourceRecord record) {
        return self ? self->confirmRemoveSource(std::move(record)) : answeredNo();
    };
    // Over the settings window, untracked like the guide toolbar's.
    openers.openGuideFeedDialog = [self] { return self ? self->openXmltvConfigDialog() : nothingToShow(); };
    // The PIN dialog depends on the router and the bridge rather than on the openers, so those two
    // are guarded. The lambda is an ordinary function that returns a task, so the exception
    // reaches the caller at the call itself and not through the awaited task.
    openers.openParentalPin = [controller, router, l10n](ParentalPinDialogInputs pin) -> QCoro::Task<QVariant> {
        if (!router || !l10n) throw DialogShowError("The settings window outlived its dialog host");
        return router->open(parentalPinRequest(*controller, *router, *l10n, std::move(pin)));
    };
    openers.clipboard = m_clipboard;
    openers.fileDialogs = m_fileDialogs;
    // Passes false to open the selector untracked over the settings window; the home screen's own
    // selectors use the default, which is tracked.
    openers.openTrackSelector = [self](TrackSelectorDialogInputs selector) {
        if (self) self->_openTrackSelector(std::move(selector), false);
    };
    // The settings window is not handed the chosen code. discardResult turns the task into the
    // Task<> that _runDetached accepts.
    openers.openLanguagePicker = [self] {
        if (self)
            self->_runDetached(async::discardResult(self->showLanguagePicker(false)),
                               QStringLiteral("language picker"));
    };
    openers.openLicenses = [self] {
        if (self) self->_openLicenses();
    };
    const RouterCloser closer{&m_router};
    // Has to come before routedRequest, which takes `inputs` by move.
    auto viewModel = std::make_unique<SettingsWindowViewModel>(
        m_controller, inputs, std::move(openers), [closer] { closer(QVariant()); }, m_l10n, m_timers);
    DialogRequest request =
        routedRequest(QStringLiteral("PlaybackSettingsDialog"), QStringLiteral("settings/RoutedSettingsDialog.qml"),
                      std::move(inputs), std::move(viewModel), closer);
    request.key = QStringLiteral("nimbral_settings_dialog");
    return request;
}

// Takes a plain function pointer, to which a capturing lambda does not convert. Callers therefore
// work on the reference they are given, taken from the guarded pointer at call time, and cannot
// bring in a raw `this` by capture.
std::function<void()> HomeScreenDialogs::_opener(void (*open)(HomeScreenDialogs &)) {
    return [self = QPointer<HomeScreenDialogs>(this), open] {
        if (self) open(*self);
    };
}

// Turns a member coroutine that takes a record, such as the rename or edit opener, into a callback
// that returns at once. Failures of both are logged under the same words, `source dialog`.
std::function<void(SavedSourceRecord)>
HomeScreenDialogs::_sourceOpener(QCoro::Task<> (HomeScreenDialogs::*open)(SavedSourceRecord)) {
    return [self = QPointer<HomeScreenDialogs>(this), open](SavedSourceRecord record) {
        if (self) self->_runDetached((self->*open)(std::move(record)), QStringLiteral("source dialog"));
    };
}

void HomeScreenDialogs::openLanguagePickerDialog() {
    _runDetached(async::discardResult(showLanguagePicker()), QStringLiteral("language picker"));
}

// No member is used after the wait, so the answer can still be delivered if the openers were
// destroyed in the meantime.
QCoro::Task<std::optional<QString>> HomeScreenDialogs::showLanguagePicker(bool tracked) {
    const RouterCloser closer{&m_router};
    auto viewModel = std::make_unique<LanguagePickerViewModel>(m_controller, m_l10n, closer);
    DialogRequest request =
        routedRequest(QStringLiteral("LanguagePickerDialog"), QStringLiteral("language/RoutedLanguagePickerDialog.qml"),
                      LanguagePickerDialogInputs{}, std::move(viewModel), closer);
    request.key = QStringLiteral("language_picker_dialog");
    request.tracked = tracked;
    const QVariant result = co_await _open(std::move(request));
    // toString would also turn a number into text, so the type decides: a QVariant holding the
    // string `de` returns `de`, while an empty one returns nothing.
    if (result.metaType().id() != QMetaType::QString) co_return std::nullopt;
    co_return result.toString();
}

void HomeScreenDialogs::openEpgChannelMappingDialog(ChannelPtr channel) {
    if (!channel) return;
    const RouterCloser closer{&m_router};
    // The view model is built while `channel` is still set; the inputs take the pointer by move in
    // the next statement, so the two must keep this order.
    auto viewModel = std::make_unique<EpgMappingViewModel>(
        m_controller, channel, [closer] { closer(QVariant()); }, m_l10n);
    DialogRequest request = routedRequest(
        QStringLiteral("EpgChannelMappingDialog"), QStringLiteral("guide/RoutedEpgChannelMappingDialog.qml"),
        EpgChannelMappingDialogInputs{std::move(channel)}, std::move(viewModel), closer);
    request.tracked = false;
    _openDetached(std::move(request));
}

QCoro::Task<> HomeScreenDialogs::openXmltvConfigDialog() {
    const RouterCloser closer{&m_router};
    auto viewModel = std::make_unique<XmltvConfigViewModel>(
        m_controller, [closer] { closer(QVariant()); }, m_fileDialogs, m_l10n);
    DialogRequest request =
        routedRequest(QStringLiteral("XmltvConfigDialog"), QStringLiteral("guide/RoutedXmltvConfigDialog.qml"),
                      XmltvConfigDialogInputs{}, std::move(viewModel), closer);
    request.tracked = false;
    co_await _open(std::move(request));
}

// For callers that do not wait on the task, such as QML; a failure ends up in the log.
void HomeScreenDialogs::openXmltvConfig() {
    _runDetached(openXmltvConfigDialog(), QStringLiteral("XMLTV dialog"));
}

// Wires the four kinds of choice to the same steps: focus the stage, switch the section, then
// start the controller's task. The lambdas capture by copy, since they are called after this
// method has returned.
void HomeScreenDialogs::openGlobalSearchDialog() {
    if (!m_controller.playlist()) return;
    PlayerController *controller = &m_controller;
    const QPointer<HomeScreenState> home(&m_homeState);
    const QPointer<HomeScreenDialogs> self(this);
    // Each choice brings the focus back to the stage before the section changes under it.
    const auto focusAndSelect = [home, controller](ContentSection section) {
        // A missing home state skips the focus request alone; the section is still selected.
        if (home) home->requestStageFocus();
        controller->selectSection(section);
    };
    // The controller call is the argument and so has been made before `self` is tested. Without
    // the openers the choice still starts; what falls away is the logging of its failure.
    const auto play = [self](QCoro::Task<> task) {
        if (self) self->_runDetached(std::move(task), QStringLiteral("global search choice"));
    };
    GlobalSearchDialogInputs inputs;
    inputs.onLiveChannel = [=](ChannelPtr channel) {
        focusAndSelect(ContentSection::liveTv);
        play(controller->selectChannel(std::move(channel)));
    };
    inputs.onMovieDetails = [=](VodItemPtr movie) {
        focusAndSelect(ContentSection::movies);
        play(controller->openMovieDetails(std::move(movie)));
    };
    inputs.onPlayMovie = [=](VodItemPtr movie) {
        focusAndSelect(ContentSection::movies);
        play(controller->selectMovie(std::move(movie)));
    };
    inputs.onSeries = [=](SeriesItemPtr series) {
        focusAndSelect(ContentSection::series);
        play(controller->selectSeries(std::move(series)));
    };
    // The callbacks are copied out here because `inputs` is moved into the request below and must
    // not be read after that.
    GlobalSearchCallbacks callbacks{inputs.onLiveChannel, inputs.onMovieDetails, inputs.onPlayMovie, inputs.onSeries};
    auto viewModel = std::make_unique<GlobalSearchViewModel>(m_controller, m_timers, std::move(callbacks));
    viewModel->open();
    // This view model gets the choice callbacks but no closer, so the request is put together by
    // hand instead of through routedRequest, which needs a slot to fill.
    DialogRequest request = requestFor(QStringLiteral("GlobalSearchDialog"), std::move(inputs));
    request.key = QStringLiteral("global_search_dialog");
    request.source = QUrl(QStringLiteral("qrc:/Nimbral/dialogs/search/RoutedGlobalSearchDialog.qml"));
    request.viewModel = std::move(viewModel);
    _openDetached(std::move(request));
}

void HomeScreenDialogs::openDirectStreamDialog() {
    const QPointer<HomeScreenDialogs> self(this);
    PlayerController *controller = &m_controller;
    DirectStreamDialogInputs inputs;
    // Here `self` is tested before the controller is called, so no stream is opened once the
    // openers are gone. The callback returns nothing, so a failure goes to the log and not to the
    // dialog.
    inputs.open = [self, controller](QString address, std::optional<QString> customTitle, QString group) {
        if (self)
            self->_runDetached(
                controller->openDirectStreamUrl(std::move(address), std::move(customTitle), std::move(group)),
                QStringLiteral("direct stream"));
    };
    const RouterCloser closer{&m_router};
    auto viewModel = std::make_unique<DirectStreamViewModel>(
        inputs, [closer] { closer(QVariant()); }, m_l10n);
    _openDetached(routedRequest(QStringLiteral("DirectStreamDialog"),
                                QStringLiteral("import/RoutedDirectStreamDialog.qml"), std::move(inputs),
                                std::move(viewModel), closer));
}

// Works on one snapshot, so the list, the count and the selected track come from the same moment.
// If the stream changes while the selector is open, these inputs stay as they were.
void HomeScreenDialogs::openAudioTrackSelector() {
    const PlaybackSnapshot snapshot = m_controller.playback();
    TrackSelectorDialogInputs inputs;
    inputs.title = QStringLiteral("Select Audio Track");
    // With three tracks this reads `Tracks reported by the active stream demuxer (3 available)`;
    // with none the selector still opens and shows 0.
    inputs.subtitle = QStringLiteral("Tracks reported by the active stream demuxer (") +
                      QString::number(snapshot.audioTracks().size()) + QStringLiteral(" available)");
    inputs.icon = TrackSelectorIcon::audioTrack;
    inputs.tracks = snapshot.audioTracks();
    inputs.selectedTrack = snapshot.selectedAudioTrack();
    const QPointer<HomeScreenDialogs> self(this);
    PlayerController *controller = &m_controller;
    inputs.onSelected = [self, controller](MediaTrackInfo track) {
        if (self) self->_runDetached(controller->selectAudioTrack(std::move(track)), QStringLiteral("audio track"));
    };
    _openTrackSelector(std::move(inputs));
}

// Follows the audio selector with a snapshot of its own, but the choice goes to
// selectSubtitleTrack and the subtitle text carries no count.
void HomeScreenDialogs::openSubtitleTrackSelector() {
    const PlaybackSnapshot snapshot = m_controller.playback();
    TrackSelectorDialogInputs inputs;
    inputs.title = QStringLiteral("Select Subtitle / Caption Track");
    inputs.subtitle = QStringLiteral("Choose a subtitle track or disable captions.");
    inputs.icon = TrackSelectorIcon::subtitles;
    inputs.tracks = snapshot.subtitleTracks();
    inputs.selectedTrack = snapshot.selectedSubtitleTrack();
    const QPointer<HomeScreenDialogs> self(this);
    PlayerController *controller = &m_controller;
    inputs.onSelected = [self, controller](MediaTrackInfo track) {
        if (self)
            self->_runDetached(controller->selectSubtitleTrack(std::move(track)), QStringLiteral("subtitle track"));
    };
    _openTrackSelector(std::move(inputs));
}

// Serves both home screen selectors and the one in the settings window. The fields are copied into
// a separate TrackSelectorRequest for the view model, because `inputs` as a whole is moved into
// the dialog request afterwards.
void HomeScreenDialogs::_openTrackSelector(TrackSelectorDialogInputs inputs, bool tracked) {
    TrackSelectorRequest selector;
    selector.title = inputs.title;
    selector.subtitle = inputs.subtitle;
    // Any icon other than subtitles shows the audio glyph.
    selector.icon = static_cast<int>(inputs.icon == TrackSelectorIcon::subtitles ? GlyphItem::Glyph::Subtitles
                                                                                 : GlyphItem::Glyph::AudioTrack);
    selector.tracks = inputs.tracks;
    selector.selectedTrack = inputs.selectedTrack;
    selector.onSelected = inputs.onSelected;
    // The view model closes its own dialog after a choice or the close button.
    const RouterCloser closer{&m_router};
    auto viewModel = std::make_unique<TrackSelectorViewModel>(
        std::move(selector), [closer] { closer(QVariant()); }, m_l10n.localizations());
    DialogRequest request = routedRequest(QStringLiteral("TrackSelectorDialog"),
                                          QStringLiteral("track_selector/RoutedTrackSelectorDialog.qml"),
                                          std::move(inputs), std::move(viewModel), closer);
    // `inputs` has been moved into the request by now, so the title is read back from there. The
    // cast must name the exact type that was stored, or it throws std::bad_any_cast.
    request.properties = {
        {QStringLiteral("title"), std::any_cast<const TrackSelectorDialogInputs &>(request.inputs).title}};
    request.tracked = tracked;
    _openDetached(std::move(request));
}

void HomeScreenDialogs::_openLicenses() {
    const RouterCloser closer{&m_router};
    auto viewModel = std::make_unique<LicensesPageViewModel>(
        LicenseRegistry::shared().licenses(), [closer] { closer(QVariant()); }, m_l10n.localizations());
    // The page takes no inputs, so the std::any stays empty and must not be cast; the licences
    // reach the page through the view model.
    DialogRequest request =
        routedRequest(QStringLiteral("LicensesPage"), QStringLiteral("settings/RoutedLicensesPage.qml"), std::any(),
                      std::move(viewModel), closer);
    request.key = QStringLiteral("open_source_licenses_page");
    request.tracked = false;
    _openDetached(std::move(request));
}

// What a tap does depends on the state: without parental control it opens the settings at the
// playback section, an unlocked session is locked at once, and a locked one asks for the PIN.
QCoro::Task<> HomeScreenDialogs::handleQuickParentalStatusTap() {
    if (!m_controller.isParentalControlActive()) {
        openPlaybackSettingsDialog(SettingsSection::playback);
        co_return;
    }
    if (m_controller.isParentalSessionUnlocked()) {
        m_controller.lockParentalSession();
        co_return;
    }
    // The dialog unlocks through the controller; its answer is not needed here.
    co_await _open(parentalPinRequest(m_controller, m_router, m_l10n, ParentalPinDialogInputs{}));
}

// Finds the category by id in the section selected now, asks for the PIN if access to it is
// restricted, and then passes the id to the controller. The id is taken by value so that it
// survives the wait in the coroutine's frame.
QCoro::Task<> HomeScreenDialogs::handleSelectCategory(QString categoryId) {
    const QPointer<HomeScreenDialogs> self(this);
    const ContentSection section = m_controller.selectedSection();
    PlaylistCategoryPtr category;
    // Both the list and its entries can be null; a null list skips the search and a null entry is
    // passed over.
    if (const PlaylistCategoryListPtr &categories = categoriesOf(m_controller, section)) {
        for (const PlaylistCategoryPtr &candidate : *categories) {
            if (candidate && candidate->id() == categoryId) {
                category = candidate;
                break;
            }
        }
    }
    if (category && m_controller.isCategoryAccessRestricted(section, *category)) {
        ParentalPinDialogInputs pin;
        pin.targetName = category->name();
        const QVariant unlocked = co_await _open(parentalPinRequest(m_controller, m_router, m_l10n, std::move(pin)));
        // Without a true answer the earlier selection stays. `self` is tested first because the
        // next test, and the controller call below, go through members.
        if (!self || self->_isScreenGone() || !isExactlyTrue(unlocked)) co_return;
    }
    m_controller.selectCategory(std::move(categoryId));
}

void HomeScreenDialogs::tapParentalStatus() {
    _runDetached(handleQuickParentalStatusTap(), QStringLiteral("parental status"));
}

void HomeScreenDialogs::selectCategory(const QString &categoryId) {
    _runDetached(handleSelectCategory(categoryId), QStringLiteral("category choice"));
}

// Hands on the router's own task without a coroutine frame here, so waiting on it does not by
// itself require this object to stay alive.
QCoro::Task<QVariant> HomeScreenDialogs::_open(DialogRequest request) {
    return m_router.open(std::move(request));
}

// For openers that return while their dialog is still up: the router is asked at once, and the
// dialog's result is dropped.
void HomeScreenDialogs::_openDetached(DialogRequest request) {
    QCoro::Task<QVariant> opened = m_router.open(std::move(request));
    // Turns the Task<QVariant> into the Task<> that _runDetached takes. The task is a parameter
    // and not a capture, because parameters live in the coroutine frame, while captures live in
    // the lambda object, which is gone at the end of this statement.
    _runDetached([](QCoro::Task<QVariant> task) -> QCoro::Task<> { co_await task; }(std::move(opened)),
                 QStringLiteral("dialog"));
}

// `opener` names the action in the log: a failing import dialog is logged as `import dialog
// failed: ` followed by the failure text.
void HomeScreenDialogs::_runDetached(QCoro::Task<> task, const QString &opener) {
    SafeLogger *logger = &m_controller.logger();
    // The handler may run after the openers are destroyed, so it captures the logger's address and
    // a copy of the text, not `this`. The logger itself has to outlive the task.
    async::runDetached(std::move(task), [logger, opener](QString failure) {
        logger->error(app_identity::lifecycleLogTag(), opener + QStringLiteral(" failed: ") + failure);
    });
}

// Goes through a member, so code resuming from a wait must first make sure that this object still
// exists.
bool HomeScreenDialogs::_isScreenGone() const {
    return m_homeState.isDisposed();
}

} // namespace nimbral
