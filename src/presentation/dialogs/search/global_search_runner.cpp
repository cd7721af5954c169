/*
 * Answers search requests with detached coroutines. Each run gets the document's index if it needs
 * one, recomputes the matches on the worker and applies them if its token is still current. The
 * runs share one State and hold it themselves, so it lasts until the final run ends, even after
 * the runner is gone. Scans and index builds have separate cancel flags: a new request stops the
 * scan before it but lets the build for the same document go on.
 */
#include "presentation/dialogs/search/global_search_runner.h"

#include "core/async/operation_token.h"
#include "core/async/shared_task.h"
#include "core/async/worker.h"

#include <atomic>
#include <optional>
#include <utility>

namespace nimbral {

struct GlobalSearchRunner::State {
    Worker worker;
    ChunkRunner runChunks;
    Apply apply;
    async::FailureReporter reportFailure;
    LatestOperationTracker tracker;
    PlaylistDocumentPtr indexedDocument;
    async::SharedTask<GlobalSearchIndexPtr> preparation;
    std::shared_ptr<std::atomic_bool> preparationCanceled;

    // The index of the document, prepared at the first request for that object; a new document drops the
    // preparation of the old one.
    async::SharedTask<GlobalSearchIndexPtr> indexOf(const PlaylistDocumentPtr &document) {
        // Later requests for the same document share this one build, whether it is running or
        // done.
        if (document == indexedDocument && preparation.isValid()) return preparation;
        cancelPreparation();
        indexedDocument = document;
        // A new flag for each build: the old build keeps its own, which stays set.
        preparationCanceled = std::make_shared<std::atomic_bool>(false);
        preparation =
            async::SharedTask<GlobalSearchIndexPtr>(prepare(worker, runChunks, document, preparationCanceled));
        return preparation;
    }

    void cancelPreparation() {
        if (preparationCanceled) preparationCanceled->store(true);
    }

    // Parameters are taken by value because the coroutine may still run after State has moved on
    // to another document.
    static QCoro::Task<GlobalSearchIndexPtr> prepare(Worker worker, ChunkRunner runChunks, PlaylistDocumentPtr document,
                                                     std::shared_ptr<std::atomic_bool> canceled) {
        // The job returns nothing, so it leaves its result in this box, which job and coroutine
        // own together.
        auto index = std::make_shared<GlobalSearchIndexPtr>();
        // Named job and task: GCC 12 destroys a capturing lambda inside a co_await operand twice.
        Job build = [index, runChunks, document, canceled] {
            *index =
                GlobalSearchIndex::build(document, runChunks, GlobalSearchIndex::kDefaultChunkItems, canceled.get());
        };
        QCoro::Task<> building = worker(std::move(build));
        co_await building;
        co_return GlobalSearchIndexPtr(*index);
    }
};

GlobalSearchRunner::GlobalSearchRunner(Worker worker, ChunkRunner runChunks, Apply apply,
                                       async::FailureReporter reportFailure)
    : m_state(std::make_shared<State>()) {
    m_state->worker = std::move(worker);
    m_state->runChunks = std::move(runChunks);
    m_state->apply = std::move(apply);
    m_state->reportFailure = std::move(reportFailure);
}

GlobalSearchRunner::~GlobalSearchRunner() {
    // Runs still under way keep State alive, `apply` included; cancelling the token is what keeps
    // them from calling it. The index build is stopped too, which cancel() does not do.
    m_state->tracker.cancelCurrent();
    m_state->cancelPreparation();
}

void GlobalSearchRunner::request(GlobalSearchRequest request) {
    std::shared_ptr<OperationToken> token = m_state->tracker.beginNext();
    auto canceled = std::make_shared<std::atomic_bool>(false);
    // Carries the cancellation from the token to the worker, where the recompute is given the
    // flag; it is atomic because two threads touch it.
    token->onCancel([canceled] { canceled->store(true); });
    async::runDetached(run(m_state, token, std::move(request), canceled), m_state->reportFailure);
}

void GlobalSearchRunner::cancel() {
    m_state->tracker.cancelCurrent();
}

namespace {

QCoro::Task<> runOnWorker(GlobalSearchRunner::Job job) {
    QCoro::Task<> running = async::onWorker(std::move(job));
    co_await running;
}

} // namespace

GlobalSearchRunner::Worker GlobalSearchRunner::backgroundWorker() {
    return [](Job job) { return runOnWorker(std::move(job)); };
}

QCoro::Task<> GlobalSearchRunner::run(std::shared_ptr<State> state, std::shared_ptr<OperationToken> token,
                                      GlobalSearchRequest request, std::shared_ptr<std::atomic_bool> canceled) {
    // An index set by the caller is dropped, so only the one prepared for this document is used.
    request.index = nullptr;
    if (request.document) {
        // Started even when this request does without it, so the first keystroke finds it ready.
        async::SharedTask<GlobalSearchIndexPtr> preparation = state->indexOf(request.document);
        if (GlobalSearchEngine::needsIndex(request)) {
            request.index = co_await preparation.wait();
            // A newer request may have arrived during the wait; stopping here saves a scan whose
            // answer would be dropped.
            token->throwIfCanceled();
        }
    }
    auto results = std::make_shared<std::optional<GlobalSearchResults>>();
    Job recompute = [request = std::move(request), results, canceled, runChunks = state->runChunks] {
        results->emplace(GlobalSearchEngine::recomputeMatches(request, runChunks, canceled.get()));
    };
    QCoro::Task<> recomputing = state->worker(std::move(recompute));
    co_await recomputing;
    // Asked after the last wait, with nothing suspending between this test and `apply`, so no
    // newer request can slip in. The optional is filled here, because a failed job would have
    // thrown at the co_await.
    if (!state->tracker.isCurrent(token)) co_return;
    state->apply(std::move(**results));
}

} // namespace nimbral
