#include "Version.h"

// The build passes the project's version in, so the number lives in one place.
#ifndef QUILLET_VERSION
#error "QUILLET_VERSION must be defined by the build"
#endif

std::string QuilletVersion() {
    return QUILLET_VERSION;
}

std::string QuilletVersionText() {
    return "quillet " + QuilletVersion() + "\n";
}
