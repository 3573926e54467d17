#pragma once

#include <condition_variable>
#include <cstddef>
#include <exception>
#include <mutex>
#include <string_view>
#include <thread>

// The limits of a long text checked on a thread of their own while Quillet's own markup
// streams: the stream is given only text the check has passed, so it never meets what the
// check refuses, and the refusal is thrown once both have stopped. Throws std::system_error
// when no thread is to be had.
class TLimitsAlongside {
public:
    explicit TLimitsAlongside(std::string_view text);
    TLimitsAlongside(const TLimitsAlongside&) = delete;
    TLimitsAlongside& operator=(const TLimitsAlongside&) = delete;
    ~TLimitsAlongside();

    // Waits until the text before end is checked: false when the check refused something
    // before it.
    bool Passed(std::size_t end);

    // Waits for the check to end; throws its refusal.
    void Finish();

private:
    void Check();
    void Tell(std::size_t passed, bool done);

    std::string_view FText;
    std::mutex FMutex;
    std::condition_variable FChanged;
    std::size_t FPassed = 0;
    bool FDone = false;
    std::exception_ptr FRefusal;
    std::thread FThread;  // last: it starts once the rest is made
};
