#pragma once

#include <unistd.h>

#include <utility>

// Closes the descriptor when the scope ends, whatever happens.
class TFileDescriptor {
public:
    explicit TFileDescriptor(int fd = -1) : FFd(fd) {}
    TFileDescriptor(const TFileDescriptor&) = delete;
    TFileDescriptor& operator=(const TFileDescriptor&) = delete;
    ~TFileDescriptor() {
        if (FFd >= 0) {
            ::close(FFd);
        }
    }
    int Get() const { return FFd; }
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
