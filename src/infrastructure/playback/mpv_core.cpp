/*
 * Runs one libmpv player and turns its C event queue into Qt signals and awaitable calls. The
 * wakeup callback queues a single drain on the object's thread; the drain fetches events until
 * none is left and passes those it knows to a signal or to the reply they answer. Commands and
 * property calls register a Reply under a fresh id, submit the request with that id and suspend;
 * the event with the same id, or the destructor, resumes them. Handlers and resumed coroutines may
 * destroy the object, so event data is copied first and no member is touched after control is
 * handed over.
 */
#include "infrastructure/playback/mpv_core.h"

#include "core/text/text.h"
#include "infrastructure/playback/mpv_library.h"

#include <QPointer>
#include <QStringList>
#include <QVariantMap>
#include <deque>
#include <mpv/client.h>
#include <utility>
#include <vector>

namespace nimbral {

namespace {

// Owns the memory of the mpv_node trees built from QVariants for one call; libmpv copies what it keeps.
class NodeBuilder {
public:
    // Fills a node whose pointers lead into this builder, so the builder must live until libmpv
    // has taken the call. Lists recurse: {"seek", 10, "absolute"} becomes an array of a string, an
    // int64 and a string.
    mpv_node build(const QVariant &value) {
        mpv_node node{};
        switch (value.typeId()) {
        case QMetaType::Bool:
            node.format = MPV_FORMAT_FLAG;
            node.u.flag = value.toBool() ? 1 : 0;
            return node;
        case QMetaType::Int:
        case QMetaType::LongLong:
            node.format = MPV_FORMAT_INT64;
            node.u.int64 = value.toLongLong();
            return node;
        case QMetaType::Double:
            node.format = MPV_FORMAT_DOUBLE;
            node.u.double_ = value.toDouble();
            return node;
        case QMetaType::QStringList:
        case QMetaType::QVariantList: {
            QVariantList items;
            // String lists are widened to variants first, so one loop builds both kinds.
            if (value.typeId() == QMetaType::QStringList) {
                for (const QString &item : value.toStringList())
                    items.append(item);
            } else {
                items = value.toList();
            }
            // The recursion below may add more vectors to m_arrays while this reference is held. A
            // deque keeps references to its elements valid when it grows at the end; a vector
            // would not.
            std::vector<mpv_node> &values = m_arrays.emplace_back();
            values.reserve(static_cast<std::size_t>(items.size()));
            for (const QVariant &item : items)
                values.push_back(build(item));
            mpv_node_list &list = m_lists.emplace_back();
            list.num = static_cast<int>(values.size());
            list.values = values.data();
            list.keys = nullptr;
            node.format = MPV_FORMAT_NODE_ARRAY;
            node.u.list = &list;
            return node;
        }
        // Types without a case travel as text, so an unsigned 5 arrives as "5".
        default:
            node.format = MPV_FORMAT_STRING;
            node.u.string = text(value.toString());
            return node;
        }
    }

    // The returned pointer stays valid as long as the builder. The method does not hide the
    // namespace of the same name, because lookup before "::" ignores functions.
    char *text(const QString &value) { return m_texts.emplace_back(text::toUtf8(value)).data(); }

private:
    // The nodes hold raw pointers into these containers, so elements are only ever added, never
    // moved or removed.
    std::deque<QByteArray> m_texts;
    std::deque<std::vector<mpv_node>> m_arrays;
    std::deque<mpv_node_list> m_lists;
};

QString fromUtf8(const char *value) {
    return value ? QString::fromUtf8(value) : QString();
}

// Makes a deep copy, since the memory of a libmpv event holds only until the next wait_event on
// the handle. Formats without a case, MPV_FORMAT_NONE among them, give an invalid QVariant.
QVariant toVariant(const mpv_node &node) {
    switch (node.format) {
    case MPV_FORMAT_STRING:
    case MPV_FORMAT_OSD_STRING: return fromUtf8(node.u.string);
    case MPV_FORMAT_FLAG: return node.u.flag != 0;
    case MPV_FORMAT_INT64: return QVariant::fromValue<qint64>(node.u.int64);
    case MPV_FORMAT_DOUBLE: return node.u.double_;
    case MPV_FORMAT_NODE_ARRAY: {
        QVariantList items;
        for (int i = 0; i < node.u.list->num; ++i)
            items.append(toVariant(node.u.list->values[i]));
        return items;
    }
    case MPV_FORMAT_NODE_MAP: {
        QVariantMap members;
        for (int i = 0; i < node.u.list->num; ++i)
            members.insert(fromUtf8(node.u.list->keys[i]), toVariant(node.u.list->values[i]));
        return members;
    }
    default: return QVariant();
    }
}

// The format decides what data points to: for a string it is the address of a char pointer, not
// the characters, hence the extra dereference. A property that is unavailable comes with
// MPV_FORMAT_NONE and gives an invalid QVariant.
QVariant toVariant(mpv_format format, void *data) {
    if (!data) return QVariant();
    switch (format) {
    case MPV_FORMAT_NODE: return toVariant(*static_cast<mpv_node *>(data));
    case MPV_FORMAT_STRING:
    case MPV_FORMAT_OSD_STRING: return fromUtf8(*static_cast<char **>(data));
    case MPV_FORMAT_FLAG: return *static_cast<int *>(data) != 0;
    case MPV_FORMAT_INT64: return QVariant::fromValue<qint64>(*static_cast<int64_t *>(data));
    case MPV_FORMAT_DOUBLE: return *static_cast<double *>(data);
    default: return QVariant();
    }
}

// A reason without a case becomes unknown, so a value added by another libmpv release does no harm
// to the mapping.
MpvFileEnd::Reason toReason(int reason) {
    switch (reason) {
    case MPV_END_FILE_REASON_EOF: return MpvFileEnd::Reason::endOfFile;
    case MPV_END_FILE_REASON_STOP: return MpvFileEnd::Reason::stopped;
    case MPV_END_FILE_REASON_QUIT: return MpvFileEnd::Reason::quit;
    case MPV_END_FILE_REASON_ERROR: return MpvFileEnd::Reason::failed;
    case MPV_END_FILE_REASON_REDIRECT: return MpvFileEnd::Reason::redirected;
    default: return MpvFileEnd::Reason::unknown;
    }
}

// Deleter of the shared handle. It runs when the last holder lets go, which may be after the
// MpvCore itself is gone.
void destroyPlayer(mpv_handle *handle) {
    MpvLibrary::api().terminate_destroy(handle);
}

QString describe(const QString &what, int code) {
    return what + QStringLiteral(": ") + QString::fromUtf8(MpvLibrary::api().error_string(code));
}

} // namespace

// std::runtime_error holds narrow text, so what() returns UTF-8.
MpvException::MpvException(const QString &what, int code)
    : std::runtime_error(text::toUtf8(what).toStdString()), m_code(code) {}

MpvCore::MpvCore(const Options &options, const QString &logLevel) {
    mpv_handle *raw = MpvLibrary::api().create();
    if (!raw) throw MpvException(QStringLiteral("libmpv could not create a player"), MPV_ERROR_NOMEM);
    // Owned before anything below can throw: a failing constructor does not run ~MpvCore, but it
    // does destroy the finished members, and that ends the player.
    m_handle = std::shared_ptr<mpv_handle>(raw, destroyPlayer);

    // Options are set before initialize, because some of them cannot be changed once the player
    // runs. The first refusal ends the construction.
    for (const auto &[name, value] : options) {
        const int result =
            MpvLibrary::api().set_option_string(raw, text::toUtf8(name).constData(), text::toUtf8(value).constData());
        if (result < 0) throw MpvException(describe(QStringLiteral("libmpv rejected option ") + name, result), result);
    }
    // Requested before initialize, so that messages from the start-up are delivered too.
    const int requested = MpvLibrary::api().request_log_messages(raw, text::toUtf8(logLevel).constData());
    if (requested < 0) throw MpvException(describe(QStringLiteral("libmpv log level"), requested), requested);
    const int started = MpvLibrary::api().initialize(raw);
    if (started < 0) throw MpvException(describe(QStringLiteral("libmpv could not start"), started), started);
    // Comes last, so no callback can reach an object whose constructor then throws. libmpv holds
    // the bare `this` until the destructor clears it.
    MpvLibrary::api().set_wakeup_callback(raw, &MpvCore::onWakeup, this);
}

MpvCore::~MpvCore() {
    mpv_handle *raw = m_handle.get();
    // Once this returns the callback never runs again; a drain already queued dies with this object.
    MpvLibrary::api().set_wakeup_callback(raw, nullptr, nullptr);
    // The render item may keep the player alive a little longer; it must not go on playing meanwhile.
    const char *stop[] = {"stop", nullptr};
    MpvLibrary::api().command(raw, stop);
    // Awaiters learn that no reply will come; they must not touch this object any more.
    std::unordered_map<uint64_t, std::shared_ptr<Reply>> orphaned;
    // The swap empties m_replies before any waiter runs, so the loop walks a local map that a
    // resumed coroutine cannot change.
    orphaned.swap(m_replies);
    for (auto &[id, reply] : orphaned) {
        reply->done = true;
        // Negative, so a waiting command or property call throws MpvException with this code.
        reply->error = MPV_ERROR_UNINITIALIZED;
        if (std::coroutine_handle<> waiter = std::exchange(reply->waiter, {})) waiter.resume();
    }
}

// libmpv may call this from any thread and forbids calls into its API from here, so it only posts
// work. The atomic exchange lets the first of several wakeups post; the others return at once
// until drainEvents clears the flag.
void MpvCore::onWakeup(void *context) {
    auto *self = static_cast<MpvCore *>(context);
    if (self->m_drainQueued.exchange(true)) return;
    QMetaObject::invokeMethod(
        self, [self] { self->drainEvents(); }, Qt::QueuedConnection);
}

void MpvCore::drainEvents() {
    m_drainQueued = false; // first, so a wakeup during the loop queues another drain
    // Turns null when the object is destroyed, and the loop checks it before m_handle is used
    // again.
    QPointer<MpvCore> alive(this);
    while (alive) {
        // A timeout of 0 never blocks, and MPV_EVENT_NONE marks an empty queue. The event is valid
        // only until the next call, so dispatch has to finish with it.
        mpv_event *event = MpvLibrary::api().wait_event(m_handle.get(), 0);
        if (event->event_id == MPV_EVENT_NONE) break;
        dispatch(*event); // a handler may destroy this object
    }
}

// Each case returns right after its signal or resolve, because the object may no longer exist by
// then. Events without a case are ignored.
void MpvCore::dispatch(const mpv_event &event) {
    switch (event.event_id) {
    case MPV_EVENT_PROPERTY_CHANGE: {
        const auto *property = static_cast<const mpv_event_property *>(event.data);
        const QString name = fromUtf8(property->name);
        // A name that is not observed gives 0, which matches no live id. If "pause" was observed
        // as 4 and then again as 7, an event still carrying 4 is dropped.
        if (m_observations.value(name) != event.reply_userdata) return; // of an observation ended since
        // Copied into locals before the signal, since a handler that destroys this object may also
        // end the player that owns the event.
        const QVariant value = toVariant(property->format, property->data);
        emit propertyChanged(name, value);
        return;
    }
    case MPV_EVENT_LOG_MESSAGE: {
        const auto *message = static_cast<const mpv_event_log_message *>(event.data);
        const QString level = fromUtf8(message->level);
        const QString module = fromUtf8(message->prefix);
        const QString line = fromUtf8(message->text);
        emit logMessage(level, module, line);
        return;
    }
    case MPV_EVENT_START_FILE: {
        const auto *start = static_cast<const mpv_event_start_file *>(event.data);
        emit fileStarted(start->playlist_entry_id);
        return;
    }
    case MPV_EVENT_FILE_LOADED: emit fileLoaded(); return;
    case MPV_EVENT_PLAYBACK_RESTART: emit playbackRestarted(); return;
    case MPV_EVENT_END_FILE: {
        const auto *end = static_cast<const mpv_event_end_file *>(event.data);
        // The error has a meaning only after a failure, and the two insert fields only after a
        // redirect, where they name the entries that took this one's place.
        const MpvFileEnd info{end->playlist_entry_id, toReason(end->reason), end->error, end->playlist_insert_id,
                              end->playlist_insert_num_entries};
        emit fileEnded(info);
        return;
    }
    case MPV_EVENT_COMMAND_REPLY: {
        const auto *reply = static_cast<const mpv_event_command *>(event.data);
        // Missing data becomes an invalid QVariant. The error code goes along and decides whether
        // the waiter throws.
        resolve(event.reply_userdata, event.error, reply ? toVariant(reply->result) : QVariant());
        return;
    }
    case MPV_EVENT_GET_PROPERTY_REPLY: {
        const auto *property = static_cast<const mpv_event_property *>(event.data);
        resolve(event.reply_userdata, event.error, property ? toVariant(property->format, property->data) : QVariant());
        return;
    }
    case MPV_EVENT_SET_PROPERTY_REPLY: resolve(event.reply_userdata, event.error, QVariant()); return;
    default: return;
    }
}

// The map and the waiting coroutine share the Reply, so it survives when the object and its map go
// first. The id travels to libmpv as reply_userdata and comes back with the answering event.
std::shared_ptr<MpvCore::Reply> MpvCore::newReply() {
    auto reply = std::make_shared<Reply>();
    reply->id = m_nextReplyId++;
    m_replies.emplace(reply->id, reply);
    return reply;
}

void MpvCore::resolve(uint64_t id, int error, QVariant data) {
    auto found = m_replies.find(id);
    if (found == m_replies.end()) return;
    // Taken out of the map before the waiter runs: the coroutine continues inside resume(), where
    // it may add replies to the map or destroy this object. For the same reason resume() has to
    // stay the last step.
    std::shared_ptr<Reply> reply = std::move(found->second);
    m_replies.erase(found);
    reply->done = true;
    reply->error = error;
    reply->data = std::move(data);
    if (std::coroutine_handle<> waiter = std::exchange(reply->waiter, {})) waiter.resume();
}

// Ends an earlier observation first, so a name has at most one id. If libmpv refuses, the name
// stays unobserved and nothing is raised.
void MpvCore::observeProperty(const QString &name) {
    unobserveProperty(name);
    const uint64_t id = m_nextObservationId++;
    // The node format lets each value arrive in the property's own type instead of as text.
    if (MpvLibrary::api().observe_property(m_handle.get(), id, text::toUtf8(name).constData(), MPV_FORMAT_NODE) >= 0)
        m_observations.insert(name, id);
}

// take() forgets the id and returns it, or gives 0 for a name that is not observed, which makes
// the call a no-op.
void MpvCore::unobserveProperty(const QString &name) {
    // libmpv makes a change event only when it is fetched, so once the observation is gone none comes.
    if (const uint64_t id = m_observations.take(name)) MpvLibrary::api().unobserve_property(m_handle.get(), id);
}

// The arguments are taken by value, because the coroutine runs on after the caller's own objects
// may be gone. The first one, the command's name, is kept for error texts.
QCoro::Task<QVariant> MpvCore::command(QVariantList arguments) {
    const QString what = arguments.isEmpty() ? QString() : arguments.first().toString();
    const std::shared_ptr<Reply> reply = newReply();
    const uint64_t id = reply->id;
    NodeBuilder builder;
    mpv_node node = builder.build(arguments);
    const int submitted = MpvLibrary::api().command_node_async(m_handle.get(), id, &node);
    // A refused request gets no reply event, so its entry has to go here; otherwise it would stay
    // in m_replies until destruction.
    if (submitted < 0) {
        m_replies.erase(id);
        throw MpvException(describe(QStringLiteral("libmpv command ") + what, submitted), submitted);
    }
    ReplyAwaiter awaiting{reply};
    const std::shared_ptr<Reply> done = co_await awaiting;
    // `this` may be gone by now; only the reply and the locals are used below.
    if (done->error < 0)
        throw MpvException(describe(QStringLiteral("libmpv command ") + what, done->error), done->error);
    co_return done->data;
}

QCoro::Task<> MpvCore::setProperty(QString name, QVariant value) {
    const std::shared_ptr<Reply> reply = newReply();
    const uint64_t id = reply->id;
    NodeBuilder builder;
    mpv_node node = builder.build(value);
    const QByteArray key = text::toUtf8(name);
    int submitted = 0;
    // Given as a string, the text is parsed by libmpv into the property's type, so "50" can set a
    // numeric one. This format expects the address of the char pointer, not the pointer. Other
    // values keep their type inside a node.
    if (node.format == MPV_FORMAT_STRING) {
        submitted = MpvLibrary::api().set_property_async(m_handle.get(), id, key.constData(), MPV_FORMAT_STRING,
                                                         &node.u.string);
    } else {
        submitted = MpvLibrary::api().set_property_async(m_handle.get(), id, key.constData(), MPV_FORMAT_NODE, &node);
    }
    if (submitted < 0) {
        m_replies.erase(id);
        throw MpvException(describe(QStringLiteral("libmpv property ") + name, submitted), submitted);
    }
    ReplyAwaiter awaiting{reply};
    const std::shared_ptr<Reply> done = co_await awaiting;
    if (done->error < 0)
        throw MpvException(describe(QStringLiteral("libmpv property ") + name, done->error), done->error);
}

// Asks for the string format, so libmpv does the conversion: a flag comes back as "yes" or "no", a
// number as its text.
QCoro::Task<QString> MpvCore::propertyText(QString name) {
    const std::shared_ptr<Reply> reply = newReply();
    const uint64_t id = reply->id;
    const int submitted =
        MpvLibrary::api().get_property_async(m_handle.get(), id, text::toUtf8(name).constData(), MPV_FORMAT_STRING);
    if (submitted < 0) {
        m_replies.erase(id);
        throw MpvException(describe(QStringLiteral("libmpv property ") + name, submitted), submitted);
    }
    ReplyAwaiter awaiting{reply};
    const std::shared_ptr<Reply> done = co_await awaiting;
    // Zero or above is success. An unavailable property and a player closed during the wait both
    // end here as an MpvException.
    if (done->error < 0)
        throw MpvException(describe(QStringLiteral("libmpv property ") + name, done->error), done->error);
    co_return done->data.toString();
}

} // namespace nimbral
