/*
 * Runs CheckMarkupLimits on a thread of its own, while the caller waits in Passed until a given
 * prefix is checked. Progress and completion are published under the mutex and woken through the
 * condition variable, and a refusal is kept as an exception_ptr that Finish rethrows after the
 * join.
 */
#include "LimitsAlongside.h"

#include <algorithm>

#include "MarkupLimits.h"

TLimitsAlongside::TLimitsAlongside(std::string_view text)
    : FText(text), FThread([this] { Check(); }) {}

TLimitsAlongside::~TLimitsAlongside() {
    if (FThread.joinable()) {
        FThread.join();
    }
}

bool TLimitsAlongside::Passed(std::size_t end) {
    std::unique_lock<std::mutex> lock(FMutex);
    FChanged.wait(lock, [&] { return FPassed >= end || FDone; });
    return FPassed >= end;
}

void TLimitsAlongside::Finish() {
    FThread.join();
    if (FRefusal) {
        std::rethrow_exception(FRefusal);
    }
}

void TLimitsAlongside::Check() {
    std::exception_ptr refusal;
    try {
        CheckMarkupLimits(FText, [this](std::size_t at) { Tell(at, false); });
    } catch (...) {
        refusal = std::current_exception();
    }
    FRefusal = refusal;
    // A refusal reports 0, which leaves FPassed at the furthest point reached, and done wakes
    // every waiter.
    Tell(refusal ? 0 : FText.size(), true);
}

void TLimitsAlongside::Tell(std::size_t passed, bool done) {
    {
        const std::lock_guard<std::mutex> lock(FMutex);
        FPassed = std::max(FPassed, passed);
        FDone = done;
    }
    FChanged.notify_all();
}
