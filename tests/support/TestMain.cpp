// Every test process gets its own temporary folder for TMPDIR, XDG_CONFIG_HOME, XDG_STATE_HOME
// and HOME,
// so no test ever reads or writes the user's real files.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "TestEnv.h"

namespace {

std::filesystem::path gRoot;

// Every test starts with the settings of a first start: a test that stores a choice (the
// program stores preferences as they change) never hands it to the next one.
class TFreshSettings : public ::testing::EmptyTestEventListener {
    void OnTestEnd(const ::testing::TestInfo&) override {
        std::error_code ignored;
        std::filesystem::remove_all(gRoot / "config", ignored);
        std::filesystem::create_directories(gRoot / "config", ignored);
    }
};

}  // namespace

const std::filesystem::path& TestRoot() {
    return gRoot;
}

int main(int argc, char** argv) {
    ::testing::InitGoogleTest(&argc, argv);
    const char* base = std::getenv("TMPDIR");
    std::string pattern = std::string(base && *base ? base : "/tmp") + "/quillet-test-XXXXXX";
    if (!mkdtemp(pattern.data())) {
        std::perror("mkdtemp");
        return 2;
    }
    gRoot = pattern;
    for (const char* name : {"tmp", "config", "home", "state"}) {
        std::filesystem::create_directories(gRoot / name);
    }
    setenv("TMPDIR", (gRoot / "tmp").c_str(), 1);
    setenv("XDG_CONFIG_HOME", (gRoot / "config").c_str(), 1);
    setenv("HOME", (gRoot / "home").c_str(), 1);
    setenv("XDG_STATE_HOME", (gRoot / "state").c_str(), 1);
    setenv("QT_QPA_PLATFORM", "offscreen", 1);
    ::testing::UnitTest::GetInstance()->listeners().Append(new TFreshSettings);
    const int result = QuilletRunTests(argc, argv);
    std::error_code ignored;
    std::filesystem::remove_all(gRoot, ignored);
    return result;
}
