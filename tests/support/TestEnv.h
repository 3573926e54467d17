#pragma once

#include <filesystem>

// The process's own temporary folder; TMPDIR, XDG_CONFIG_HOME and HOME point inside it.
const std::filesystem::path& TestRoot();

// Runs the tests once the environment is set; a Qt test program supplies one that
// creates the application object first.
int QuilletRunTests(int argc, char** argv);
