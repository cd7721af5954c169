#pragma once

#include <QCoro/QCoroTask>
#include <QHash>
#include <QList>
#include <QObject>
#include <QPair>
#include <QString>
#include <QVariant>
#include <QVariantList>
#include <atomic>
#include <coroutine>
#include <cstdint>
#include <memory>
#include <stdexcept>
#include <unordered_map>

struct mpv_handle;
struct mpv_event;

namespace nimbral {

// A libmpv call that failed; `code` is libmpv's error number.
class MpvException : public std::runtime_error {
public:
    MpvException(const QString &what, int code);
    int code() const { return m_code; }

private:
    int m_code;
};

// How a file of libmpv's playlist ended (libmpv's end-file event).
struct MpvFileEnd {
    enum class Reason { endOfFile, stopped, quit, failed, redirected, unknown };
    int64_t entryId = 0;
    Reason reason = Reason::unknown;
    int error = 0;
    int64_t firstInsertedEntryId = 0; // a playlist that expanded into new entries
    int insertedEntries = 0;
};

// The one owner of a libmpv player on the UI thread: creation, the event pump, node conversion and the
// awaitable commands and property calls. libmpv's nodes arrive as QVariant (strings, bools, qint64,
// doubles, lists, maps; an unavailable value is an invalid QVariant).
//
// The render item co-owns the handle (its render context must be freed before the player goes), so the
// player may outlive this object; it is stopped here.
class MpvCore final : public QObject {
    Q_OBJECT
public:
    using Options = QList<QPair<QString, QString>>;

    // Creates the player, sets `options` in order and starts it, with log messages from `logLevel` up.
    // Throws MpvException when libmpv cannot create or start a player.
    MpvCore(const Options &options, const QString &logLevel);
    ~MpvCore() override;
    MpvCore(const MpvCore &) = delete;
    MpvCore &operator=(const MpvCore &) = delete;

    const std::shared_ptr<mpv_handle> &handle() const { return m_handle; }

    // Changes arrive through propertyChanged, the first value at the next drain: connect before observing.
    // Observing a name again starts afresh: nothing read for the earlier observation arrives any more.
    void observeProperty(const QString &name);
    // No change of `name` arrives any more, not even one libmpv has already read.
    void unobserveProperty(const QString &name);

    // Each throws MpvException when libmpv refuses or the player goes away before the reply. The reply
    // arrives on the UI thread in the order of the requests.
    QCoro::Task<QVariant> command(QVariantList arguments);
    // A QString is set as text, a QStringList as a list node (no escaping of commas), a double as a
    // number, a bool as a flag.
    QCoro::Task<> setProperty(QString name, QVariant value);
    QCoro::Task<QString> propertyText(QString name);

signals:
    void propertyChanged(const QString &name, const QVariant &value);
    void logMessage(const QString &level, const QString &module, const QString &text);
    void fileStarted(qint64 entryId);
    void fileLoaded();
    // libmpv has (re)started playback: after a load, and after each seek.
    void playbackRestarted();
    void fileEnded(const nimbral::MpvFileEnd &end);

private:
    struct Reply {
        uint64_t id = 0;
        bool done = false;
        int error = 0;
        QVariant data;
        std::coroutine_handle<> waiter;
    };
    // Awaited through a named local only: GCC 12 destroys a temporary in a co_await operand twice.
    struct ReplyAwaiter {
        std::shared_ptr<Reply> reply;
        bool await_ready() const noexcept { return reply->done; }
        void await_suspend(std::coroutine_handle<> waiter) noexcept { reply->waiter = waiter; }
        std::shared_ptr<Reply> await_resume() const noexcept { return reply; }
    };

    static void onWakeup(void *context); // any libmpv thread
    void drainEvents();
    void dispatch(const mpv_event &event);
    std::shared_ptr<Reply> newReply();
    void resolve(uint64_t id, int error, QVariant data);

    std::shared_ptr<mpv_handle> m_handle;
    std::atomic_bool m_drainQueued{false};
    uint64_t m_nextReplyId = 1;
    std::unordered_map<uint64_t, std::shared_ptr<Reply>> m_replies;
    uint64_t m_nextObservationId = 1;
    QHash<QString, uint64_t> m_observations; // each observed name and the id of its observation
};

} // namespace nimbral
