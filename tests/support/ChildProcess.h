#pragma once

// Parts of a test that run in a forked child: to drop privileges without touching the test
// process, and to turn a hang into a failure instead of a stuck test run. The child leaves
// with _exit, so nothing of the test program runs twice.
#include <grp.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <functional>
#include <thread>

enum class TChildOutcome { coPassed, coFailed, coHung, coSkipped };

inline constexpr uid_t kNobody = 65534;
inline constexpr int kSkipExit = 77;

// Runs body in a child process; coPassed when it returned true, coHung when it was still
// running after timeout (it is killed then), coSkipped when it left with kSkipExit.
inline TChildOutcome RunInChild(const std::function<bool()>& body,
                                std::chrono::milliseconds timeout = std::chrono::seconds(20)) {
    const pid_t pid = ::fork();
    if (pid == 0) {
        bool ok = false;
        try {
            ok = body();
        } catch (...) {
        }
        ::_exit(ok ? 0 : 1);
    }
    if (pid < 0) {
        return TChildOutcome::coFailed;
    }
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    int status = 0;
    while (::waitpid(pid, &status, WNOHANG) == 0) {
        if (std::chrono::steady_clock::now() > deadline) {
            ::kill(pid, SIGKILL);
            ::waitpid(pid, &status, 0);
            return TChildOutcome::coHung;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    if (!WIFEXITED(status)) {
        return TChildOutcome::coFailed;
    }
    if (WEXITSTATUS(status) == kSkipExit) {
        return TChildOutcome::coSkipped;
    }
    return WEXITSTATUS(status) == 0 ? TChildOutcome::coPassed : TChildOutcome::coFailed;
}

// Runs body in a child as an ordinary user: as "nobody" (65534) when the tests run as root,
// as the current user otherwise. Skipped when the user cannot reach folder.
inline TChildOutcome RunUnprivileged(const std::filesystem::path& folder,
                                     const std::function<bool()>& body) {
    return RunInChild([&] {
        if (::geteuid() == 0 &&
            (::setgroups(0, nullptr) != 0 || ::setresgid(kNobody, kNobody, kNobody) != 0 ||
             ::setresuid(kNobody, kNobody, kNobody) != 0)) {
            ::_exit(kSkipExit);
        }
        if (::access(folder.c_str(), W_OK | X_OK) != 0) {
            ::_exit(kSkipExit);
        }
        return body();
    });
}

// A folder every user may write to, for the files of an unprivileged child: the test root is
// opened for passing through only.
inline std::filesystem::path SharedFolder(const std::filesystem::path& root,
                                          const std::string& name) {
    namespace fs = std::filesystem;
    fs::permissions(root, fs::perms(0711));
    const fs::path folder = root / name;
    fs::create_directories(folder);
    fs::permissions(folder, fs::perms(0777));
    return folder;
}
