// The program entry. It decides before any window library is loaded: the converter, the help
// and the version run here, in a process that never maps Qt; everything else is the window, which
// lives in the program quillet-gui beside this one and gets the arguments unchanged.
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <iostream>

#include "Converter.h"

namespace {

std::filesystem::path WindowProgram() {
    std::error_code error;
    const std::filesystem::path self = std::filesystem::read_symlink("/proc/self/exe", error);
    return (error ? std::filesystem::path(".") : self.parent_path()) / "quillet-gui";
}

}  // namespace

int main(int argc, char** argv) {
    if (const std::optional<int> code = RunWithoutWindow(argc, argv)) {
        return *code;
    }
    const std::filesystem::path window = WindowProgram();
    ::execv(window.c_str(), argv);
    std::cerr << "quillet: " << window.string() << " を起動できません (" << std::strerror(errno)
              << ")\n";
    return 1;
}
