#pragma once

#include <unistd.h>

#include <cerrno>
#include <optional>
#include <string>
#include <utility>

// Closes the descriptor when the scope ends, whatever happens.
class TFileDescriptor {
public:
    explicit TFileDescriptor(int fd = -1) : FFd(fd) {}
    TFileDescriptor(const TFileDescriptor&) = delete;
    TFileDescriptor& operator=(const TFileDescriptor&) = delete;
    TFileDescriptor(TFileDescriptor&& other) noexcept : FFd(other.Release()) {}
    TFileDescriptor& operator=(TFileDescriptor&& other) noexcept {
        if (this != &other) {
            Reset(other.Release());
        }
        return *this;
    }
    ~TFileDescriptor() { Reset(-1); }

    int Get() const { return FFd; }
    bool Valid() const { return FFd >= 0; }
    // Closes now and says whether the close succeeded: a failed close may mean lost bytes.
    bool Close() { return ::close(std::exchange(FFd, -1)) == 0; }
    void Reset(int fd) {
        if (FFd >= 0) {
            ::close(FFd);
        }
        FFd = fd;
    }
    // Gives the descriptor up without closing it.
    int Release() { return std::exchange(FFd, -1); }

private:
    int FFd;
};

// How many names a file made exclusively tries before giving up: enough that chance never
// exhausts it, few enough that names planted by someone else cannot keep it busy.
constexpr int kFreeNameAttempts = 100;

// Takes the first free one of the names name(0), name(1), …: take(candidate) makes the file
// (or link) exclusively and says whether it did, leaving errno set when not. A name that is
// taken already (EEXIST) moves on to the next; any other failure stops. Returns the name that
// was taken, or nothing (errno says why).
template <typename Name, typename Take>
std::optional<std::string> TakeFreeName(Name&& name, Take&& take) {
    for (int attempt = 0; attempt < kFreeNameAttempts; ++attempt) {
        std::string candidate = name(attempt);
        if (take(candidate)) {
            return candidate;
        }
        if (errno != EEXIST) {
            break;
        }
    }
    return std::nullopt;
}
