#pragma once

#include <QCoreApplication>
#include <QEvent>
#include <gtest/gtest.h>

namespace nimbral::testing {

// The cases of a program share one process. What a case scheduled for deletion goes when the case ends, and the
// calls posted to it are dropped with it, as when every case ended its own process; otherwise a queued call of a
// finished case could run in the next one, against objects its fixture has already destroyed.
class DeleteLaterAtCaseEnd : public ::testing::EmptyTestEventListener {
public:
    void OnTestEnd(const ::testing::TestInfo &) override {
        if (QCoreApplication::instance()) QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
};

inline void deleteLaterAtEveryCaseEnd() {
    ::testing::UnitTest::GetInstance()->listeners().Append(new DeleteLaterAtCaseEnd);
}

} // namespace nimbral::testing
