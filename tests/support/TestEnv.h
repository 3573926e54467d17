#pragma once

#include <filesystem>
#include <fstream>
#include <string>

// The process's own temporary folder; TMPDIR, XDG_CONFIG_HOME, XDG_STATE_HOME and HOME point
// inside it.
const std::filesystem::path& TestRoot();

// Writes bytes to a file of that name in the test folder and returns its path.
inline std::string WriteTestFile(const std::string& name, const std::string& bytes) {
    const std::filesystem::path path = TestRoot() / name;
    std::ofstream(path, std::ios::binary) << bytes;
    return path.string();
}

// Runs the tests once the environment is set; a Qt test program supplies one that
// creates the application object first.
int QuilletRunTests(int argc, char** argv);
