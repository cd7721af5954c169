#pragma once

#include "core/async/operation_token.h"
#include "core/async/run_detached.h"
#include "presentation/dialogs/search/chunk_runner.h"
#include "presentation/dialogs/search/global_search_engine.h"

#include <QCoro/QCoroTask>
#include <atomic>
#include <functional>
#include <memory>

namespace nimbral {

// Runs the global search's recomputes away from the UI thread, where a scan of a large catalogue would cost
// frames. Each document object is indexed once, on the worker; every request cancels the one before it, and
// only the answer to the latest request reaches `apply`, whole, on the UI thread. UI thread only.
class GlobalSearchRunner {
public:
    using Job = std::function<void()>;
    // Runs the job elsewhere and resumes the caller on the UI thread; rethrows the job's exception there.
    using Worker = std::function<QCoro::Task<>(Job job)>;
    using Apply = std::function<void(GlobalSearchResults results)>;

    GlobalSearchRunner(Worker worker, ChunkRunner runChunks, Apply apply, async::FailureReporter reportFailure = {});
    ~GlobalSearchRunner();
    GlobalSearchRunner(const GlobalSearchRunner &) = delete;
    GlobalSearchRunner &operator=(const GlobalSearchRunner &) = delete;

    // The request's index is filled in by the runner. A failed recompute goes to the failure reporter and
    // applies nothing.
    void request(GlobalSearchRequest request);
    // The running request's answer will not be applied.
    void cancel();

    // The global thread pool through async::onWorker.
    static Worker backgroundWorker();

private:
    struct State;

    static QCoro::Task<> run(std::shared_ptr<State> state, std::shared_ptr<OperationToken> token,
                             GlobalSearchRequest request, std::shared_ptr<std::atomic_bool> canceled);

    std::shared_ptr<State> m_state;
};

} // namespace nimbral
