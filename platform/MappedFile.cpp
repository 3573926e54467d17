#include "MappedFile.h"

#include <signal.h>
#include <sys/mman.h>
#include <unistd.h>

#include <atomic>
#include <csignal>

namespace {

// Memory given back in steps of this size: often enough to stay small, seldom enough to cost
// nothing.
constexpr std::size_t kPassedStep = 1024 * 1024;

// The mapping whose lost pages are read as zeros, and the handler that was there before.
std::atomic<char*> gBegin{nullptr};
std::atomic<char*> gEnd{nullptr};
volatile std::sig_atomic_t gFaulted = 0;
struct sigaction gPrevious {};
std::size_t gPage = 4096;

void OnBusError(int signal, siginfo_t* info, void* /*context*/) {
    char* const at = static_cast<char*>(info->si_addr);
    char* const begin = gBegin.load(std::memory_order_relaxed);
    char* const end = gEnd.load(std::memory_order_relaxed);
    if (info->si_code > 0 && begin != nullptr && at >= begin && at < end) {
        // The page the file no longer backs becomes a page of zeros, and the access is made
        // again. mmap is a plain system call here, safe in a handler.
        char* const page = begin + static_cast<std::size_t>(at - begin) / gPage * gPage;
        if (::mmap(page, gPage, PROT_READ, MAP_PRIVATE | MAP_ANONYMOUS | MAP_FIXED, -1, 0) !=
            MAP_FAILED) {
            gFaulted = 1;
            return;
        }
    }
    // Not a fault of the mapping: what was there before deals with it.
    ::sigaction(SIGBUS, &gPrevious, nullptr);
    if (info->si_code <= 0) {
        ::raise(signal);
    }
}

}  // namespace

TMappedFile::TMappedFile(int fd, long long offset, std::size_t size) {
    if (size == 0 || offset < 0 || gBegin.load() != nullptr) {
        return;
    }
    const long page = ::sysconf(_SC_PAGESIZE);
    if (page <= 0) {
        return;
    }
    gPage = static_cast<std::size_t>(page);
    const auto lead = static_cast<std::size_t>(offset % page);
    if (size > std::size_t(-1) - lead) {
        return;
    }
    FLength = lead + size;
    void* const base = ::mmap(nullptr, FLength, PROT_READ, MAP_PRIVATE, fd,
                              static_cast<off_t>(offset - static_cast<long long>(lead)));
    if (base == MAP_FAILED) {
        return;
    }
    struct sigaction action {};
    action.sa_sigaction = OnBusError;
    action.sa_flags = SA_SIGINFO;
    sigemptyset(&action.sa_mask);
    FBase = static_cast<char*>(base);
    gFaulted = 0;
    gBegin.store(FBase);
    gEnd.store(FBase + FLength);
    if (::sigaction(SIGBUS, &action, &gPrevious) != 0) {
        gBegin.store(nullptr);
        ::munmap(FBase, FLength);
        FBase = nullptr;
        return;
    }
    ::madvise(FBase, FLength, MADV_SEQUENTIAL);
    FBytes = FBase + lead;
    FSize = size;
    FFirstPage = FBase;
    FPassed = FBase;
}

TMappedFile::~TMappedFile() {
    if (FBase == nullptr) {
        return;
    }
    ::sigaction(SIGBUS, &gPrevious, nullptr);
    gBegin.store(nullptr);
    gEnd.store(nullptr);
    ::munmap(FBase, FLength);
}

bool TMappedFile::Faulted() const {
    return Valid() && gFaulted != 0;
}

void TMappedFile::Passed(const char* at) {
    if (FBase == nullptr || at <= FPassed) {
        return;
    }
    const auto whole = static_cast<std::size_t>(at - FPassed) / kPassedStep * kPassedStep;
    if (whole == 0) {
        return;
    }
    // The pages go back to the file's cache; a later pass maps them again from there.
    ::madvise(FPassed, whole, MADV_DONTNEED);
    FPassed += whole;
}
