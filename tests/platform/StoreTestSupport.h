#pragma once

// Helpers shared by the store tests of platform/ and settings/.
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <optional>
#include <set>
#include <string>

#include "TestEnv.h"

// Points XDG_CONFIG_HOME at a fresh folder for one test and restores it afterwards.
class TScopedConfigHome {
public:
    TScopedConfigHome() {
        static std::atomic<int> counter{0};
        FPath = TestRoot() / ("config-" + std::to_string(counter++));
        std::filesystem::create_directories(FPath);
        if (const char* old = std::getenv("XDG_CONFIG_HOME")) {
            FOld = old;
        }
        setenv("XDG_CONFIG_HOME", FPath.c_str(), 1);
    }
    ~TScopedConfigHome() {
        if (FOld) {
            setenv("XDG_CONFIG_HOME", FOld->c_str(), 1);
        } else {
            unsetenv("XDG_CONFIG_HOME");
        }
    }
    TScopedConfigHome(const TScopedConfigHome&) = delete;
    TScopedConfigHome& operator=(const TScopedConfigHome&) = delete;

    const std::filesystem::path& Path() const { return FPath; }

private:
    std::filesystem::path FPath;
    std::optional<std::string> FOld;
};

// Makes every write that would grow a file past limit bytes fail (EFBIG), as a full disk
// would, even for root. Nothing may be written to a file while it is held, log output included.
class TScopedFileSizeLimit {
public:
    explicit TScopedFileSizeLimit(rlim_t limit) {
        FOldHandler = ::signal(SIGXFSZ, SIG_IGN);
        ::getrlimit(RLIMIT_FSIZE, &FOld);
        rlimit small = FOld;
        small.rlim_cur = limit;
        ::setrlimit(RLIMIT_FSIZE, &small);
    }
    ~TScopedFileSizeLimit() {
        ::setrlimit(RLIMIT_FSIZE, &FOld);
        ::signal(SIGXFSZ, FOldHandler);
    }
    TScopedFileSizeLimit(const TScopedFileSizeLimit&) = delete;
    TScopedFileSizeLimit& operator=(const TScopedFileSizeLimit&) = delete;

private:
    rlimit FOld{};
    sighandler_t FOldHandler;
};

inline std::string ReadBytes(const std::filesystem::path& file) {
    std::ifstream in(file, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

inline void WriteBytes(const std::filesystem::path& file, const std::string& bytes) {
    std::filesystem::create_directories(file.parent_path());
    std::ofstream(file, std::ios::binary | std::ios::trunc) << bytes;
}

// Every file and folder below root, as paths relative to it.
inline std::set<std::string> EntriesUnder(const std::filesystem::path& root) {
    std::set<std::string> entries;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(root)) {
        entries.insert(std::filesystem::relative(entry.path(), root).string());
    }
    return entries;
}

// Runs body(i) in `count` child processes that start together, and reports whether all of them
// returned true. The children leave with _exit, so nothing of the test program runs twice.
inline bool RunInProcesses(int count, const std::function<bool(int)>& body) {
    int gate[2];
    if (::pipe(gate) != 0) {
        return false;
    }
    std::set<pid_t> children;
    for (int i = 0; i < count; ++i) {
        const pid_t pid = ::fork();
        if (pid == 0) {
            ::close(gate[1]);
            char c;
            while (::read(gate[0], &c, 1) < 0) {
            }
            bool ok = false;
            try {
                ok = body(i);
            } catch (...) {
                ok = false;
            }
            ::_exit(ok ? 0 : 1);
        }
        if (pid > 0) {
            children.insert(pid);
        }
    }
    ::close(gate[0]);
    ::close(gate[1]);  // opens the gate: every child's read returns
    bool allOk = static_cast<int>(children.size()) == count;
    for (pid_t pid : children) {
        int status = 0;
        allOk = ::waitpid(pid, &status, 0) == pid && WIFEXITED(status) &&
                WEXITSTATUS(status) == 0 && allOk;
    }
    return allOk;
}
