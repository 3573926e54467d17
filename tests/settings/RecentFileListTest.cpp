/*
 * Checks the recent-file list in the settings store once for each back end from AllBackends,
 * covering adding, removing, clearing, reading and how the list is laid out as values. Each test
 * seeds the list through the same "RecentFiles" string-list filer that the list functions use. It
 * then compares both the list a call returns and a fresh read. The fixture configures the item
 * before any test touches the store.
 */
#include "RecentFileList.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "StoreBackends.h"

using ::testing::ElementsAre;
using ::testing::IsEmpty;

namespace {

using TList = std::vector<std::string>;

// Builds paths /data/tN.csv for N from first to last inclusive: Numbered(1, 3) gives t1, t2 and
// t3, and a first greater than last gives an empty list.
TList Numbered(int first, int last) {
    TList list;
    for (int i = first; i <= last; ++i) {
        list.push_back("/data/t" + std::to_string(i) + ".csv");
    }
    return list;
}

class RecentFileListTest : public ::testing::TestWithParam<TBackendKind> {
protected:
    RecentFileListTest() : FBackend(GetParam()) { ConfigureRecentFilesItem(Store()); }

    TRegManager& Store() { return FBackend.Manager(); }
    TStoreBackend& Backend() { return FBackend; }
    void StoreLines(const TList& lines) { Store().Filer("RecentFiles").WriteStrings(lines); }

private:
    TStoreBackend FBackend;
};

}  // namespace

TEST_P(RecentFileListTest, NewestFirstEachOnceAtMostTen) {
    struct Case {
        const char* name;
        TList stored;
        std::string added;
        TList expected;
    };
    // Expected result of adding t11 to t1..t10: t11 goes on top, then t1..t9, so t10 at the end
    // drops off and ten entries remain.
    TList tenThenEleven = Numbered(11, 11);
    const TList nine = Numbered(1, 9);
    tenThenEleven.insert(tenThenEleven.end(), nine.begin(), nine.end());
    const Case cases[] = {
        {"FirstFile", {}, "/a.csv", {"/a.csv"}},
        {"NewGoesFirst", {"/a.csv", "/b.csv"}, "/c.html", {"/c.html", "/a.csv", "/b.csv"}},
        {"AgainMovesToTheTop",
         {"/a.csv", "/b.csv", "/c.csv"},
         "/b.csv",
         {"/b.csv", "/a.csv", "/c.csv"}},
        {"EleventhDropsTheOldest", Numbered(1, 10), "/data/t11.csv", tenThenEleven},
        {"NamesDifferingInCaseAreTwoFiles", {"/a.csv"}, "/A.csv", {"/A.csv", "/a.csv"}},
    };
    // All cases share one store, and StoreLines overwrites the previous case's list first, so no
    // case sees another's entries.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        StoreLines(c.stored);
        EXPECT_EQ(AddRecentFile(Store(), c.added), c.expected);
        // Reading again shows that the returned list was also written back, not just computed.
        EXPECT_EQ(ReadRecentFiles(Store()), c.expected);
    }
    EXPECT_THAT(Backend().Messages(), IsEmpty());
}

TEST_P(RecentFileListTest, RemovingAndClearingLeaveTheRestInOrder) {
    StoreLines({"/a.csv", "/b.csv", "/c.csv"});
    EXPECT_THAT(RemoveRecentFile(Store(), "/b.csv"), ElementsAre("/a.csv", "/c.csv"));
    // Removing an entry that is not there changes nothing and still returns the whole list.
    EXPECT_THAT(RemoveRecentFile(Store(), "/x.csv"), ElementsAre("/a.csv", "/c.csv"));
    EXPECT_THAT(ReadRecentFiles(Store()), ElementsAre("/a.csv", "/c.csv"));
    ClearRecentFiles(Store());
    EXPECT_THAT(ReadRecentFiles(Store()), IsEmpty());
    // Clearing removes every value in section Recent, the count included, not just the entries.
    EXPECT_THAT(Backend().StoredNames("Recent"), IsEmpty());
}

// A store edited by hand: blanks, repeats, too many entries, a count far beyond the lines.
TEST_P(RecentFileListTest, HandEditedListsReadTidy) {
    TList messy = {"/a.csv", "", "/a.csv"};
    const TList twelve = Numbered(1, 12);
    messy.insert(messy.end(), twelve.begin(), twelve.end());
    StoreLines(messy);
    // The blank and the repeated /a.csv are dropped and the rest is cut to ten: /a.csv plus
    // t1..t9.
    TList expected = {"/a.csv"};
    const TList nine = Numbered(1, 9);
    expected.insert(expected.end(), nine.begin(), nine.end());
    EXPECT_EQ(ReadRecentFiles(Store()), expected);

    Backend().Store("Recent", "RecentFiles_ItemCount", "2000000000");
    EXPECT_EQ(ReadRecentFiles(Store()), expected);  // returns at once, the missing lines blank
}

TEST_P(RecentFileListTest, KeptAsAStringListOfItsOwn) {
    AddRecentFile(Store(), "/b.csv");
    AddRecentFile(Store(), "/a.csv");
    // Adding b and then a puts a first; the list is kept in section Recent as
    // RecentFiles_ItemCount plus RecentFiles_Item0, Item1 and so on.
    EXPECT_EQ(Backend().Stored("Recent", "RecentFiles_ItemCount"), "2");
    EXPECT_EQ(Backend().Stored("Recent", "RecentFiles_Item0"), "/a.csv");
    EXPECT_EQ(Backend().Stored("Recent", "RecentFiles_Item1"), "/b.csv");
}

// Each test name ends with the back end's name from operator<<, such as Memory or Ini.
INSTANTIATE_TEST_SUITE_P(Backends, RecentFileListTest, ::testing::ValuesIn(AllBackends()),
                         [](const auto& info) {
                             std::ostringstream name;
                             name << info.param;
                             return name.str();
                         });
