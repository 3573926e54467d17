// The program entry. It decides before any window library is loaded: the converter, the help
// and the version run here, in a process that never maps Qt; everything else is the window, which
// lives in the program quillet-gui beside this one and gets the arguments unchanged.
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <iostream>

#include "Converter.h"
#include "Version.h"

namespace {

std::filesystem::path WindowProgram() {
    std::error_code error;
    const std::filesystem::path self = std::filesystem::read_symlink("/proc/self/exe", error);
    return (error ? std::filesystem::path(".") : self.parent_path()) / "quillet-gui";
}

}  // namespace

int main(int argc, char** argv) {
    if (argc > 1 && (std::strcmp(argv[1], "--convert") == 0 ||
                     std::strcmp(argv[1], "--check") == 0 || std::strcmp(argv[1], "--help") == 0)) {
        return RunConverterMain(argc, argv);
    }
    if (argc > 1 && std::strcmp(argv[1], "--version") == 0) {
        std::cout << QuilletVersionText();
        return 0;
    }
    const std::filesystem::path window = WindowProgram();
    ::execv(window.c_str(), argv);
    std::cerr << "quillet: " << window.string() << " を起動できません (" << std::strerror(errno)
              << ")\n";
    return 1;
}
