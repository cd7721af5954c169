#include "support/job_thread_fault.h"

#include <utility>

namespace {
std::atomic<nimbral::testing::JobThreadFault *> g_active{nullptr};
} // namespace

// Called by every job thread of the library code (src/core/async/job_threads.cpp), which declares it weak.
extern "C" void nimbral_job_thread_probe(bool onNewThread) {
    if (nimbral::testing::JobThreadFault *fault = g_active.load()) fault->probe(onNewThread);
}

namespace nimbral::testing {

JobThreadFault::JobThreadFault(Where where, std::function<void()> fault, int spared)
    : m_where(where), m_fault(std::move(fault)), m_spared(spared) {
    g_active.store(this);
}

JobThreadFault::~JobThreadFault() {
    g_active.store(nullptr);
}

void JobThreadFault::probe(bool onNewThread) {
    if (onNewThread != (m_where == Where::onNewThread) || m_spared-- > 0) return;
    ++m_failures;
    m_fault();
}

} // namespace nimbral::testing
