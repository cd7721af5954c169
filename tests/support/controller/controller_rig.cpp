/*
 * Wires a controller to the fakes and takes both down in a safe order. The constructor points
 * every fake's script at one journal, build() or buildOn() creates the controller from
 * dependencies() and starts counting its signals, and the destructor lets suspended work finish
 * first. Fakes are shared by pointer, so what a test scripts on the rig reaches the controller.
 */
#include "support/controller/controller_rig.h"

#include "application/preference_keys.h"
#include "core/async/run_detached.h"
#include "core/json/json.h"
#include "support/run_task.h"

namespace nimbral::testing {

ControllerRig::ControllerRig()
    : clock(std::make_shared<FakeClock>(Instant::fromMillis(1'760'000'000'000, true))),
      timers(std::make_shared<ManualTimerSource>(clock)), vault(std::make_shared<RecordingSourceVault>(logger)) {
    platformLocales.preferred = {QLocale(QLocale::English)};
    platformLocales.current = QLocale(QLocale::English);
    for (CallScript *script : fakeScripts())
        script->journalTo(m_journal);
}

// Held calls are released first, since a coroutine waiting in a script can only end once it is
// resumed. The controller goes last, after the wait, while the fakes it uses still exist as
// members of the rig.
ControllerRig::~ControllerRig() {
    for (CallScript *script : fakeScripts())
        script->releaseAll();
    // A test may end without having built a controller.
    if (m_controller) m_controller->seams.releaseAll();
    // Best effort, not a check: a task parked on a manual timer cannot end, so the wait stays short.
    spinUntil([] { return async::runningDetachedTasks() == 0; }, std::chrono::seconds(10));
    m_controller.reset();
}

// The controller's seams are not in this list, because they exist only after a build; buildOn()
// and the destructor handle them separately.
std::vector<CallScript *> ControllerRig::fakeScripts() {
    return {&engine.script, &vault->script,      &playlistLoader->script,    &xtream->script,
            &xmltv->script, &castPhotos->script, &companionIdentity->script, &companionPortal->script};
}

ControllerDependencies ControllerRig::dependencies() const {
    ControllerDependencies dependencies;
    dependencies.playlistLoader = playlistLoader;
    dependencies.vault = vault;
    dependencies.m3uParser = parser;
    dependencies.companionIdentityVault = companionIdentity;
    dependencies.companionPortalClient = companionPortal;
    dependencies.xtreamClient = xtream;
    dependencies.xmltvLoader = xmltv;
    dependencies.castPhotoEnricher = castPhotos;
    dependencies.sampleSettings = sampleSettings;
    dependencies.keyValueStore = store;
    dependencies.clock = clock;
    dependencies.timers = timers;
    dependencies.platformLocales = platformLocales;
    return dependencies;
}

PlayerControllerPeer &ControllerRig::build() {
    return buildOn(engine);
}

// The signals are connected after construction, so anything emitted by the constructor is not
// counted. A second build replaces the controller, but the counters and the journal carry on.
PlayerControllerPeer &ControllerRig::buildOn(PlaybackEngine &otherEngine) {
    m_controller = std::make_unique<PlayerControllerPeer>(logger, otherEngine, dependencies());
    m_controller->seams.journalTo(m_journal);
    QObject::connect(m_controller.get(), &PlayerController::changed, [this] { ++m_notifications; });
    QObject::connect(&m_controller->playbackNotifier(), &PlaybackNotifier::valueChanged,
                     [this] { ++m_playbackNotifications; });
    QObject::connect(&m_controller->localeNotifier(), &LocaleNotifier::valueChanged,
                     [this] { ++m_localeNotifications; });
    return *m_controller;
}

// The store is filled before the load, as an object with one entry that maps the source id to its
// activity. The load runs after build() has connected the counters, so notifications it causes are
// included.
PlayerControllerPeer &ControllerRig::buildWithStartUpActivity(const SourceUserActivity &activity) {
    json::Json bySource = json::Json::object();
    bySource[json::keyOf(activity.sourceId())] = activity.toJson();
    store->put(preference_keys::userActivityBySource, QString::fromUtf8(json::dump(bySource)));
    PlayerControllerPeer &peer = build();
    runTask(peer._loadPreferences());
    return peer;
}

} // namespace nimbral::testing
