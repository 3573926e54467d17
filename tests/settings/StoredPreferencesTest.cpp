// The program's store in the registry stand-in: what the main window and the converter see.
#include <QSettings>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <sys/stat.h>

#include "../platform/StoreTestSupport.h"
#include "ChildProcess.h"
#include "IniText.h"
#include "PreferenceStore.h"
#include "PreferencesSupport.h"
#include "Registry.h"

using ::testing::ElementsAre;
using ::testing::HasSubstr;
using ::testing::IsEmpty;

namespace {

using namespace std::string_literals;

// Each test gets its own scoped config home, so the store file starts absent, and every store the
// fixture creates reports into FMessages.
class StoredPreferencesTest : public ::testing::Test {
protected:
    std::filesystem::path File() const { return FHome.Path() / "Marlo" / "Quillet.conf"; }
    const std::filesystem::path& Home() const { return FHome.Path(); }
    TRegMessageSink Sink() {
        return [this](const std::string& m) { FMessages.push_back(m); };
    }
    const std::vector<std::string>& Messages() const { return FMessages; }

    // Save and Load each create a new store, as two separate runs of the program would.
    void Save(TGeometry geometry, const TOutputPreferences& preferences) {
        SaveSettings(*CreatePreferenceStore(Sink()), TRecordedWindow(geometry), preferences);
    }
    std::pair<TGeometry, TOutputPreferences> Load() {
        TRecordedWindow window;
        TOutputPreferences preferences;
        LoadSettings(*CreatePreferenceStore(Sink()), window, preferences);
        return {window.Geometry(), preferences};
    }

private:
    TScopedConfigHome FHome;
    std::vector<std::string> FMessages;
};

}  // namespace

TEST_F(StoredPreferencesTest, ConverterReadsFirstRunValuesAndCreatesNothing) {
    // On a first run the converter gets the default preferences and leaves the home empty,
    // creating neither a folder nor a file.
    EXPECT_EQ(ReadStoredOutputPreferences(Sink()), TOutputPreferences());
    EXPECT_TRUE(EntriesUnder(Home()).empty());
    EXPECT_THAT(Messages(), IsEmpty());
}

TEST_F(StoredPreferencesTest, ConverterReadsWhatTheWindowStoredAndWritesNothing) {
    const TOutputPreferences stored{9, 3, "-", true};
    Save({640, 480, 10, 20}, stored);
    const auto entries = EntriesUnder(Home());
    const std::string bytes = ReadBytes(File());
    // The entries, bytes and modification time are all captured so the converter's read can be
    // shown to write nothing.
    const auto modified = std::filesystem::last_write_time(File());

    EXPECT_EQ(ReadStoredOutputPreferences(Sink()), stored);
    EXPECT_EQ(EntriesUnder(Home()), entries);
    EXPECT_EQ(ReadBytes(File()), bytes);
    EXPECT_EQ(std::filesystem::last_write_time(File()), modified);
}

TEST_F(StoredPreferencesTest, ClosedWindowIsRestoredOnTheNextStart) {
    Save({800, 600, -5, 40}, {13, 2, "", false});
    EXPECT_EQ(Load(),
              std::make_pair(TGeometry{800, 600, -5, 40}, TOutputPreferences{13, 2, "", false}));
    const TIniText text(ReadBytes(File()));
    // Sections come out in alphabetical order, the empty-cells text is stored empty as given, and
    // false is stored as 0.
    EXPECT_THAT(text.Sections(), ElementsAre("Export", "Main", "Type", "XmlFormat"));
    EXPECT_EQ(text.Value("Export", "Format"), "html");
    EXPECT_EQ(text.Value("Main", "Width"), "800");
    EXPECT_EQ(text.Value("XmlFormat", "EmptyCells"), "");
    EXPECT_EQ(text.Value("Type", "BasicTable"), "0");
}

TEST_F(StoredPreferencesTest, DamagedStoreReadsAsDefaultsAndTakesTheNextSave) {
    std::string noise;
    for (int i = 0; i < 3000; ++i) {
        // Builds 3000 bytes from the top byte of a 32-bit product, so the noise is the same on
        // every run.
        noise += static_cast<char>((i * 2654435761u) >> 24);
    }
    // A value cut short is read as it stands (Width 4), and a cut name or header is ignored. A
    // quote without its end still yields the text after it, and values that are no numbers read as
    // 0. Everything else keeps first-run values. The "s" suffix keeps the NUL bytes inside the
    // string.
    const struct {
        const char* name;
        std::string bytes;
        TGeometry geometry;
        TOutputPreferences preferences;
    } cases[] = {
        {"Empty", "", kFirstRun, {}},
        {"TruncatedValue", "[Main]\nWidth=4", {4, 250, 100, 100}, {}},
        {"TruncatedName", "[Main]\nWidth=400\nHei", {400, 250, 100, 100}, {}},
        {"TruncatedHeader", "[Main]\nWidth=400\n[XmlFor", {400, 250, 100, 100}, {}},
        {"UnterminatedQuote", "[XmlFormat]\nEmptyCells=\"ab", kFirstRun, {13, 1, "ab", false}},
        {"NulBytes", "[Main]\0\0\0Width=1\n\0"s, kFirstRun, {}},
        {"Noise", noise, kFirstRun, {}},
        {"NotNumbers",
         "[Main]\nWidth=wide\n[XmlFormat]\nIndentWidth=x\n",
         {0, 250, 100, 100},
         {13, 0, " ", false}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Removing the folder makes each case start from its damaged file alone, not from the
        // previous case's save.
        std::filesystem::remove_all(Home() / "Marlo");
        WriteBytes(File(), c.bytes);
        EXPECT_EQ(Load(), std::make_pair(c.geometry, c.preferences));
        EXPECT_EQ(ReadStoredOutputPreferences(Sink()), c.preferences);
        // Neither read may touch the damaged bytes; only the following Save replaces them.
        EXPECT_EQ(ReadBytes(File()), c.bytes);

        Save({1, 2, 3, 4}, {9, 5, "x", true});
        EXPECT_EQ(Load(),
                  std::make_pair(TGeometry{1, 2, 3, 4}, TOutputPreferences{9, 5, "x", true}));
    }
    EXPECT_THAT(Messages(), IsEmpty());
}

TEST_F(StoredPreferencesTest, ValueOfTheWrongTypeIsReported) {
    // The value is in QSettings' byte-array form, so it is no integer and reading it throws.
    WriteBytes(File(), "[XmlFormat]\nIndentWidth=@ByteArray(2)\n");
    EXPECT_THROW(
        {
            try {
                ReadStoredOutputPreferences(Sink());
            } catch (const ERegistryException& e) {
                EXPECT_STREQ(e.what(), "'IndentWidth' のデータ型が不正です");
                // The exception is rethrown after its message is checked, so EXPECT_THROW still
                // sees it.
                throw;
            }
        },
        ERegistryException);
}

TEST_F(StoredPreferencesTest, StoreThatCannotBeWrittenIsReportedAndLosesNothing) {
    Save({640, 480, 10, 20}, {9, 3, "-", true});
    const std::string before = ReadBytes(File());
    std::string message;
    {
        // The size limit holds only inside this block, so the checks and Load below run without
        // it.
        const TScopedFileSizeLimit limit(32);
        try {
            Save({1, 2, 3, 4}, {13, 1, std::string(100, 'x'), false});
        } catch (const ERegistryException& e) {
            message = e.what();
        }
    }
    EXPECT_THAT(message, HasSubstr("のデータを設定できません"));
    // The failed save leaves the earlier file unchanged byte for byte, and it still loads as the
    // earlier set.
    EXPECT_EQ(ReadBytes(File()), before);
    EXPECT_EQ(Load(),
              std::make_pair(TGeometry{640, 480, 10, 20}, TOutputPreferences{9, 3, "-", true}));
}

// Two windows closing at once, in two processes: the file must stay valid and hold one of the
// two sets whole. Both start together, so without the update lock their writes interleave.
TEST_F(StoredPreferencesTest, TwoWritersLeaveOneWholeSet) {
    const TGeometry geometries[] = {{111, 112, 113, 114}, {221, 222, 223, 224}};
    const TOutputPreferences sets[] = {{9, 1, "a", false}, {13, 2, "bb", true}};
    // Five attempts raise the chance that the two saves overlap.
    for (int attempt = 0; attempt < 5; ++attempt) {
        SCOPED_TRACE(attempt);
        ASSERT_TRUE(RunInProcesses(2, [&](int i) {
            SaveSettings(*CreatePreferenceStore({}), TRecordedWindow(geometries[i]), sets[i]);
            return true;
        }));
        // The file must still parse as ini before its content is compared.
        const QSettings check(QString::fromStdString(File().string()), QSettings::IniFormat);
        EXPECT_EQ(check.status(), QSettings::NoError);
        const auto [geometry, preferences] = Load();
        // A mix of the two sets matches neither comparison and fails the assertion.
        const bool first = geometry == geometries[0] && preferences == sets[0];
        const bool second = geometry == geometries[1] && preferences == sets[1];
        ASSERT_TRUE(first || second) << ReadBytes(File());
    }
    // The update lock file stays beside the store after the saves.
    EXPECT_THAT(EntriesUnder(Home()),
                ElementsAre("Marlo", "Marlo/Quillet.conf", "Marlo/Quillet.conf.update-lock"));
}

// A FIFO in the store's place never freezes the window at start: the store is not read, the
// first-run values apply and the user is told once.
TEST_F(StoredPreferencesTest, FifoInPlaceOfTheStoreGivesDefaultsAndOneMessage) {
    std::filesystem::create_directories(File().parent_path());
    // The FIFO takes the store file's path, so opening it to read would wait for a writer.
    ASSERT_EQ(::mkfifo(File().c_str(), 0600), 0);
    // The child has a ten-second limit, so a blocked read cannot stall the suite. It passes only
    // with first-run values and exactly one message containing the expected text.
    const TChildOutcome outcome = RunInChild(
        [&] {
            return Load() == std::make_pair(kFirstRun, TOutputPreferences()) &&
                   Messages().size() == 1 &&
                   Messages().front().find("通常のファイルではない") != std::string::npos;
        },
        std::chrono::seconds(10));
    EXPECT_EQ(outcome, TChildOutcome::coPassed);
}
