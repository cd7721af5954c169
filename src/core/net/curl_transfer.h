#pragma once

#include "core/net/http_client.h"

#include <QObject>
#include <coroutine>
#include <exception>
#include <memory>

namespace nimbral::net::detail {

struct TransferJob;

// What the network thread reports when a transfer ends.
struct TransferOutcome {
    bool failed = false;
    HttpFailureKind kind = HttpFailureKind::Other;
    QString detail;
    std::exception_ptr error; // thrown by the caller's own code on the network thread; rethrown as itself
    bool capExceeded = false;
    qint64 refusedTotal = 0;
    std::optional<qint64> announced;
    HttpResponse response;
};

// The caller's side of one send(): lives on the caller's thread, runs the caller's callbacks there and
// resumes the awaiting frame through a queued call. The transfer itself runs on the network thread.
class PendingSend : public QObject {
public:
    enum class Stop { None, Token, Closed, Callback };

    explicit PendingSend(HttpRequest request);
    ~PendingSend() override;

    void start();
    // Ends the send early; safe inside any callback and more than once.
    void stop(Stop reason);

    Stop stopReason() const { return m_stop; }
    std::exception_ptr callbackError() const { return m_callbackError; }
    const HttpRequest &request() const { return m_request; }
    TransferOutcome &outcome() { return m_outcome; }

    struct Completion {
        PendingSend *pending;
        bool await_ready() const noexcept { return pending->m_done; }
        void await_suspend(std::coroutine_handle<> waiter) const noexcept { pending->m_waiter = waiter; }
        void await_resume() const noexcept {}
    };
    Completion completion() { return Completion{this}; }

    // Called on this object's thread by the network thread's queued calls.
    void headArrived(int status, const HeaderList &headers);
    void progressArrived();
    void transferEnded(TransferOutcome outcome);

private:
    void reportProgress(qint64 received, std::optional<qint64> announced);
    void finish();

    HttpRequest m_request;
    std::shared_ptr<TransferJob> m_job;
    Stop m_stop = Stop::None;
    bool m_done = false;
    std::exception_ptr m_callbackError;
    TransferOutcome m_outcome;
    qint64 m_reported = 0;
    std::coroutine_handle<> m_waiter;
};

// Certificates in PEM trusted for every later connection instead of the system's bundle file (the system's
// certificate folder stays trusted); empty restores the bundle. For test servers on loopback.
void setAdditionalTrust(QByteArray pem);

} // namespace nimbral::net::detail
