/*
 * Tests how the preference store is configured and how LoadSettings, SaveSettings and
 * ReadOutputPreferences move window geometry and output preferences through it. The parameterised
 * tests run every case over each back end from AllBackends(), after UseProgramItems points the
 * program's items at the test location. The order tests use the in-memory back end, whose log
 * records each access. The last test forks two writers onto one INI file.
 */
#include "Preferences.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "PreferencesSupport.h"
#include "StoreBackends.h"

using ::testing::ElementsAre;
using ::testing::IsEmpty;

// The count is asserted first, so a missing or extra item stops the test before the loop indexes
// past the end of either list.
TEST(Preferences, StoreIsTheRegistryKeyWithItsItems) {
    TRegManager manager;
    ConfigurePreferenceStore(manager);
    EXPECT_EQ(manager.RegType(), TRegType::rtReg);
    EXPECT_EQ(manager.RegDir(), "Software\\Marlo\\Quillet");
    EXPECT_EQ(manager.IniFileName(), "");
    const TRegItem expected[] = {
        {"IndentChar", "XmlFormat", "IndentChar", "13"},
        {"IndentWidth", "XmlFormat", "IndentWidth", "1"},
        {"Width", "Main", "Width", "350"},
        {"Height", "Main", "Height", "250"},
        {"Left", "Main", "Left", "100"},
        {"Top", "Main", "Top", "100"},
        {"EmptyCells", "XmlFormat", "EmptyCells", " "},
        {"BasicTable", "Type", "BasicTable", "False"},
        {"HeadersIds", "Type", "HeadersIds", "False"},
        {"Document", "Type", "Document", "fragment"},
        {"StandardCsv", "Type", "StandardCsv", "False"},
        {"KeepPresentation", "Type", "KeepPresentation", "False"},
        {"Profile", "Type", "Profile", "xhtml1"},
        {"Format", "Export", "Format", "html"},
        {"MarkdownSpans", "Export", "MarkdownSpans", "html"},
        {"LatexDocument", "Export", "LatexDocument", "False"},
        {"LatexBoldHeaders", "Export", "LatexBoldHeaders", "False"},
        {"CsvBom", "Export", "CsvBom", "False"},
        {"JsonNumbers", "Export", "JsonNumbers", "False"},
    };
    ASSERT_EQ(manager.RegItems().Count(), 19);
    for (int i = 0; i < 19; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(manager.RegItems().Items(i), expected[i]);
    }
}

namespace {

// The program's items over the test's back end.
void UseProgramItems(TStoreBackend& backend) {
    TRegManager& store = backend.Manager();
    // Saved before ConfigurePreferenceStore, which sets the type, the program's key and an empty
    // file name (as the test above shows), so that the back end's own choices can be put back.
    const std::string iniFile = store.IniFileName();
    const TRegType type = store.RegType();
    ConfigurePreferenceStore(store);
    // The items keep their program defaults but now land in the test's key or file, not in the
    // program's.
    store.SetRegType(type);
    store.SetRegDir(kTestRegDir);
    store.SetIniFileName(iniFile);
}

class PreferencesTest : public ::testing::TestWithParam<TBackendKind> {
protected:
    // GetParam picks the back end. The items are set up in the constructor, before any test body
    // runs.
    PreferencesTest() : FBackend(GetParam()) { UseProgramItems(FBackend); }

    TStoreBackend& Backend() { return FBackend; }
    TRegManager& Store() { return FBackend.Manager(); }

private:
    TStoreBackend FBackend;
};

}  // namespace

// Preferences start with non-default values, which shows that LoadSettings replaces every field
// from the defaults rather than keeping them. The empty Messages() shows that a first run reports
// nothing.
TEST_P(PreferencesTest, FirstRunGivesTheDefaults) {
    TRecordedWindow window;
    TOutputPreferences preferences{9, 4, "x", true, true};
    LoadSettings(Store(), window, preferences);
    EXPECT_EQ(window.Geometry(), (TGeometry{350, 250, 100, 100}));
    EXPECT_EQ(preferences, TOutputPreferences());
    EXPECT_EQ(preferences.IndentUnit(), u" ");
    EXPECT_EQ(ReadOutputPreferences(Store()), TOutputPreferences());
    EXPECT_THAT(Backend().Messages(), IsEmpty());
}

// Each case saves and then loads into fresh objects on the same store without clearing it, so each
// save must overwrite every field the case before it wrote.
TEST_P(PreferencesTest, SavedSettingsLoadAgain) {
    const struct {
        const char* name;
        TGeometry geometry;
        TOutputPreferences preferences;
        // The expected IndentUnit is the character code repeated width times: 9 and 2 give two
        // tabs, 255 and 1 give U+00FF, code 13 gives spaces (width 1 gives " "), and a zero or
        // negative width gives nothing.
        std::u16string unit;
    } cases[] = {
        {"TwoTabs", {640, 480, -20, 30}, {9, 2, " ", false}, u"\t\t"},
        {"NoIndent", {1, 1, 0, 0}, {13, 0, "", true}, u""},
        {"OtherCharacter", {350, 250, 100, 100}, {32, 3, "&nbsp;", false}, u"   "},
        {"HighCode", {350, 250, 100, 100}, {255, 1, "－", true}, u"\u00FF"},
        {"NegativeWidth", {350, 250, 100, 100}, {13, -4, " \t ", false}, u""},
        {"HeadersIds", {350, 250, 100, 100}, {13, 1, " ", false, true}, u" "},
        {"XhtmlPage",
         {350, 250, 100, 100},
         {13, 1, " ", false, false, TMarkupDocument::mdXhtml},
         u" "},
        {"HtmlPage", {350, 250, 100, 100}, {9, 1, "", true, true, TMarkupDocument::mdHtml}, u"\t"},
        {"ForeignDataReading",
         {350, 250, 100, 100},
         {13, 1, " ", false, false, TMarkupDocument::mdFragment, TCsvQuotes::cqStandard, true},
         u" "},
        {"HtmlProfile",
         {350, 250, 100, 100},
         {13, 1, " ", false, false, TMarkupDocument::mdHtml, TCsvQuotes::cqClassic, false,
          TOutputProfile::opHtml},
         u" "},
        {"MarkdownFilled",
         {350, 250, 100, 100},
         {13, 1, " ", false, false, TMarkupDocument::mdFragment, TCsvQuotes::cqClassic, false,
          TOutputProfile::opXhtml1, TExportFormat::efMarkdown, {TMarkdownSpans::msFill}},
         u" "},
        {"LatexDocumentBold",
         {350, 250, 100, 100},
         {13, 1, " ", false, false, TMarkupDocument::mdFragment, TCsvQuotes::cqClassic, false,
          TOutputProfile::opXhtml1, TExportFormat::efLatex,
          {TMarkdownSpans::msHtml, true, true}},
         u" "},
        {"CsvBomJsonNumbers",
         {350, 250, 100, 100},
         {13, 1, " ", false, false, TMarkupDocument::mdFragment, TCsvQuotes::cqClassic, false,
          TOutputProfile::opXhtml1, TExportFormat::efJson,
          {TMarkdownSpans::msHtml, false, false, true, true}},
         u" "},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        SaveSettings(Store(), TRecordedWindow(c.geometry), c.preferences);
        TRecordedWindow window;
        TOutputPreferences preferences;
        LoadSettings(Store(), window, preferences);
        EXPECT_EQ(window.Geometry(), c.geometry);
        EXPECT_EQ(preferences, c.preferences);
        EXPECT_EQ(preferences.IndentUnit(), c.unit);
        EXPECT_EQ(ReadOutputPreferences(Store()), c.preferences);
    }
}

// Integers are written in decimal with their sign, booleans as 1 and 0 (not the "False" text of
// the defaults table), and the document kind as its word.
TEST_P(PreferencesTest, SavedTextsAreNumbersAndTheFiller) {
    SaveSettings(Store(), TRecordedWindow({640, 480, -20, 30}), {9, 2, " ", true});
    const struct {
        const char* section;
        const char* ident;
        const char* text;
    } cases[] = {
        {"Main", "Width", "640"},         {"Main", "Height", "480"},
        {"Main", "Left", "-20"},          {"Main", "Top", "30"},
        {"XmlFormat", "IndentChar", "9"}, {"XmlFormat", "IndentWidth", "2"},
        {"XmlFormat", "EmptyCells", " "}, {"Type", "BasicTable", "1"},
        {"Type", "HeadersIds", "0"},      {"Type", "Document", "fragment"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.ident);
        EXPECT_EQ(Backend().Stored(c.section, c.ident), c.text);
    }
}

// Each case stores one raw text in a fresh back end and loads it, so only that value differs from
// the defaults. IndentChar keeps the low 8 bits (265 gives 9, -1 gives 255), and non-numbers read
// as 0. IndentWidth is capped at 100. A boolean is true only for a nonzero low byte (2 gives true,
// 256 gives false) and not for the word True. Section and ident names ignore case, but kind words
// do not: "XHTML" and unknown words fall back to the default.
TEST_P(PreferencesTest, StoredTextsConvertByTheRules) {
    const struct {
        const char* name;
        const char* section;
        const char* ident;
        const char* text;
        TGeometry geometry;
        TOutputPreferences preferences;
    } cases[] = {
        {"IndentCharLow8Bits", "XmlFormat", "IndentChar", "265", kFirstRun, {9, 1, " ", false}},
        {"IndentCharMinusOne", "XmlFormat", "IndentChar", "-1", kFirstRun, {255, 1, " ", false}},
        {"IndentCharBlank", "XmlFormat", "IndentChar", "32", kFirstRun, {32, 1, " ", false}},
        {"IndentCharWord", "XmlFormat", "IndentChar", "tab", kFirstRun, {0, 1, " ", false}},
        {"IndentWidthWord", "XmlFormat", "IndentWidth", "two", kFirstRun, {13, 0, " ", false}},
        {"IndentWidthAtBound", "XmlFormat", "IndentWidth", "100", kFirstRun, {13, 100, " ", false}},
        {"IndentWidthPastBound",
         "XmlFormat",
         "IndentWidth",
         "2147483647",
         kFirstRun,
         {13, 100, " ", false}},
        {"WidthWord", "Main", "Width", "wide", {0, 250, 100, 100}, {}},
        {"HeightEmpty", "Main", "Height", "", {350, 0, 100, 100}, {}},
        {"LeftNegative", "Main", "Left", "-300", {350, 250, -300, 100}, {}},
        {"EmptyCellsEmpty", "XmlFormat", "EmptyCells", "", kFirstRun, {13, 1, "", false}},
        {"BasicTableWord", "Type", "BasicTable", "True", kFirstRun, {}},
        {"BasicTableTwo", "Type", "BasicTable", "2", kFirstRun, {13, 1, " ", true}},
        {"BasicTable256", "Type", "BasicTable", "256", kFirstRun, {}},
        {"OtherCaseNames", "MAIN", "width", "500", {500, 250, 100, 100}, {}},
        {"DocumentHtml",
         "Type",
         "Document",
         "html",
         kFirstRun,
         {13, 1, " ", false, false, TMarkupDocument::mdHtml}},
        // A kind a later version may store reads as the fragment, not as an error.
        {"DocumentUnknown", "Type", "Document", "epub", kFirstRun, {}},
        {"DocumentOtherCase", "Type", "Document", "XHTML", kFirstRun, {}},
        {"ProfileHtml",
         "Type",
         "Profile",
         "html",
         kFirstRun,
         {13, 1, " ", false, false, TMarkupDocument::mdFragment, TCsvQuotes::cqClassic, false,
          TOutputProfile::opHtml}},
        {"ProfileUnknown", "Type", "Profile", "html6", kFirstRun, {}},
        {"FormatTsv",
         "Export",
         "Format",
         "tsv",
         kFirstRun,
         {13, 1, " ", false, false, TMarkupDocument::mdFragment, TCsvQuotes::cqClassic, false,
          TOutputProfile::opXhtml1, TExportFormat::efTsv}},
        // A format a later version may store reads as the markup, not as an error.
        {"FormatUnknown", "Export", "Format", "asciidoc", kFirstRun, {}},
        {"MarkdownSpansUnknown", "Export", "MarkdownSpans", "merge", kFirstRun, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // A new back end for each case, since a value stored by one case would otherwise stay for
        // the next.
        TStoreBackend fresh(GetParam());
        UseProgramItems(fresh);
        TRegManager& store = fresh.Manager();
        fresh.Store(c.section, c.ident, c.text);
        TRecordedWindow window;
        TOutputPreferences preferences;
        LoadSettings(store, window, preferences);
        EXPECT_EQ(window.Geometry(), c.geometry);
        EXPECT_EQ(preferences, c.preferences);
    }
}

// Each instantiation is named by streaming its back-end kind, so a failing test's name shows which
// back end it ran on.
INSTANTIATE_TEST_SUITE_P(Backends, PreferencesTest, ::testing::ValuesIn(AllBackends()),
                         [](const auto& info) {
                             std::ostringstream name;
                             name << info.param;
                             return name.str();
                         });

namespace {

// Fixed to the memory back end, whose log is reached through Memory(). Log() returns it writable
// so that a test can clear it.
class PreferenceOrderTest : public ::testing::Test {
protected:
    PreferenceOrderTest() : FBackend(TBackendKind::Memory) { UseProgramItems(FBackend); }
    TStoreBackend& Backend() { return FBackend; }
    TRegManager& Store() { return FBackend.Manager(); }
    std::vector<std::string>& Log() { return FBackend.Memory()->State().Log; }

private:
    TStoreBackend FBackend;
};

}  // namespace

// Top is read before Left, and the window setters are called in that same order, although the item
// table above lists Left before Top, so this order does not follow the items' order.
TEST_F(PreferenceOrderTest, LoadReadsAndAppliesInTheGivenOrder) {
    TRecordedWindow window;
    TOutputPreferences preferences;
    LoadSettings(Store(), window, preferences);
    EXPECT_THAT(Log(), ElementsAre("read Main\\Width", "read Main\\Height", "read Main\\Top",
                                   "read Main\\Left", "read XmlFormat\\IndentChar",
                                   "read XmlFormat\\IndentWidth", "read XmlFormat\\EmptyCells",
                                   "read Type\\BasicTable", "read Type\\HeadersIds",
                                   "read Type\\Document", "read Type\\StandardCsv",
                                   "read Type\\KeepPresentation", "read Type\\Profile",
                                   "read Export\\Format", "read Export\\MarkdownSpans",
                                   "read Export\\LatexDocument", "read Export\\LatexBoldHeaders",
                                   "read Export\\CsvBom", "read Export\\JsonNumbers"));
    EXPECT_THAT(window.Calls(), ElementsAre("Width", "Height", "Top", "Left"));
}

// Every value is written even though all of them equal the defaults, in the same order as loading
// reads them.
TEST_F(PreferenceOrderTest, SaveWritesInTheGivenOrder) {
    SaveSettings(Store(), TRecordedWindow(kFirstRun), TOutputPreferences());
    EXPECT_THAT(Log(), ElementsAre("write Main\\Width", "write Main\\Height", "write Main\\Top",
                                   "write Main\\Left", "write XmlFormat\\IndentChar",
                                   "write XmlFormat\\IndentWidth", "write XmlFormat\\EmptyCells",
                                   "write Type\\BasicTable", "write Type\\HeadersIds",
                                   "write Type\\Document", "write Type\\StandardCsv",
                                   "write Type\\KeepPresentation", "write Type\\Profile",
                                   "write Export\\Format", "write Export\\MarkdownSpans",
                                   "write Export\\LatexDocument",
                                   "write Export\\LatexBoldHeaders", "write Export\\CsvBom",
                                   "write Export\\JsonNumbers"));
}

// The log is cleared after the setup write so that only the call under test is counted. The exact
// match shows no Main value is read and no write or delete happens.
TEST_F(PreferenceOrderTest, ReadingOutputPreferencesNeverWrites) {
    Backend().Store("XmlFormat", "IndentChar", "9");
    Log().clear();
    EXPECT_EQ(ReadOutputPreferences(Store()), (TOutputPreferences{9, 1, " ", false}));
    EXPECT_THAT(Log(), ElementsAre("read XmlFormat\\IndentChar", "read XmlFormat\\IndentWidth",
                                   "read XmlFormat\\EmptyCells", "read Type\\BasicTable",
                                   "read Type\\HeadersIds", "read Type\\Document",
                                   "read Type\\StandardCsv", "read Type\\KeepPresentation",
                                   "read Type\\Profile", "read Export\\Format",
                                   "read Export\\MarkdownSpans", "read Export\\LatexDocument",
                                   "read Export\\LatexBoldHeaders", "read Export\\CsvBom",
                                   "read Export\\JsonNumbers"));
}

// The added item Binary points at XmlFormat\EmptyCells and writes a one-byte binary value there,
// so reading EmptyCells as a string throws. Values read before it are applied (geometry from the
// defaults, IndentChar 13, IndentWidth 2 from the store), while EmptyCells and every later field
// keep their prior values.
TEST_F(PreferenceOrderTest, StoreErrorKeepsWhatWasReadAndTheRestAsItWas) {
    TByteStream binary(std::vector<std::uint8_t>{1});
    Store().RegItems().Add({"Binary", "XmlFormat", "EmptyCells", ""});
    Store().Filer("Binary").WriteStream(binary);
    TRecordedWindow window;
    TOutputPreferences preferences{9, 4, "keep", true};
    Backend().Store("XmlFormat", "IndentWidth", "2");
    try {
        LoadSettings(Store(), window, preferences);
        ADD_FAILURE() << "no exception";
    } catch (const ERegistryException& e) {
        EXPECT_STREQ(e.what(), "'EmptyCells' のデータ型が不正です");
    }
    EXPECT_EQ(window.Geometry(), kFirstRun);
    EXPECT_EQ(preferences, (TOutputPreferences{13, 2, "keep", true}));
}

// Two windows closing at once: each SaveSettings must land whole, never a mix of both. Both
// start together, so without the update lock their writes interleave.
TEST(PreferencesTwoWriters, IniFileHoldsOneWholeSet) {
    TStoreBackend backend(TBackendKind::Ini);
    const TGeometry geometries[] = {{111, 112, 113, 114}, {221, 222, 223, 224}};
    const TOutputPreferences sets[] = {{9, 1, "a", false}, {13, 2, "bb", true}};
    // Each process builds its own manager on the same INI file, like two running copies of the
    // program. The file name is set after ConfigurePreferenceStore because that call empties it.
    const auto makeStore = [&] {
        auto store = std::make_unique<TRegManager>();
        ConfigurePreferenceStore(*store);
        store->SetRegType(TRegType::rtIni);
        store->SetIniFileName(backend.Manager().IniFileName());
        return store;
    };
    // Repeated because a single run may not make the two saves overlap.
    for (int attempt = 0; attempt < 5; ++attempt) {
        SCOPED_TRACE(attempt);
        ASSERT_TRUE(RunInProcesses(2, [&](int i) {
            SaveSettings(*makeStore(), TRecordedWindow(geometries[i]), sets[i]);
            return true;
        }));
        TRecordedWindow window;
        TOutputPreferences preferences;
        LoadSettings(*makeStore(), window, preferences);
        // A pass needs one whole set, geometry and preferences together; a mix such as the first
        // geometry with the second preferences fails and prints the file's bytes.
        const bool first = window.Geometry() == geometries[0] && preferences == sets[0];
        const bool second = window.Geometry() == geometries[1] && preferences == sets[1];
        ASSERT_TRUE(first || second) << ReadBytes(backend.Manager().IniFileName());
    }
}
