#include <gtest/gtest.h>

#include "TestEnv.h"

// Runs every registered test without extra setup; the arguments are ignored.
int QuilletRunTests(int, char**) {
    return RUN_ALL_TESTS();
}
