#pragma once

#include <string>

// The project's version as the build set it, e.g. "0.1".
std::string QuilletVersion();

// What `quillet --version` prints: the program's name and version on one line.
std::string QuilletVersionText();
