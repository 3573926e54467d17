#include "CellAnnouncement.h"

#include <gtest/gtest.h>

#include "HeaderTables.h"
#include "MarkupTableSupport.h"
#include "TableDocument.h"

namespace {

using enum TRowKind;

struct SpokenCase {
    int Col;
    int Row;
    const char* Spoken;  // as a screen reader says it on moving into the cell within the table
};

// Every data cell of the table must have its case, so a cell the list forgot fails too.
void ExpectEveryDataCell(const TMarkupTable& markup, const std::vector<SpokenCase>& cases) {
    const TFormedTable table(markup);
    int dataCells = 0;
    for (int i = 0; i < static_cast<int>(table.Cells().size()); ++i) {
        const TFormedCell& cell = table.Cells()[i];
        if (cell.Header) {
            continue;
        }
        ++dataCells;
        const auto c = std::find_if(cases.begin(), cases.end(), [&](const SpokenCase& c) {
            return c.Col == cell.Source->GridCol && c.Row == cell.GridRow;
        });
        const std::string where =
            "column " + std::to_string(cell.Source->GridCol) + ", row " + std::to_string(cell.GridRow);
        if (c == cases.end()) {
            ADD_FAILURE() << "no case for " << where << ": "
                          << AnnounceCell(markup, table, i).Spoken(false);
            continue;
        }
        SCOPED_TRACE(where);
        EXPECT_EQ(AnnounceCell(markup, table, i).Spoken(false), c->Spoken);
    }
    EXPECT_EQ(dataCells, static_cast<int>(cases.size()));
}

}  // namespace

// The tables of the header-cell tests, every data cell: column headers from the top down, then
// row headers from the left (row-group headers first), then the text.
TEST(CellAnnouncement, DataCellsOfTheHeaderTables) {
    {
        SCOPED_TRACE("Cats");
        ExpectEveryDataCell(HandTable(kCatsTable),
                            {
                                {1, 2, "ID — 空白"},
                                {3, 2, "Average / Cats — 空白"},
                                {4, 2, "Maximum / Cats — 空白"},
                                {1, 3, "ID — 93"},
                                {3, 3, "Average / Cats / Legs — 3.5"},
                                {4, 3, "Maximum / Cats / Legs — 4"},
                                {1, 4, "ID — 10"},
                                {3, 4, "Average / Cats / Tails — 1"},
                                {4, 4, "Maximum / Cats / Tails — 1"},
                                {1, 5, "ID — 空白"},
                                {3, 5, "Average / English speakers — 空白"},
                                {4, 5, "Maximum / English speakers — 空白"},
                                {1, 6, "ID — 32"},
                                {3, 6, "Average / English speakers / Legs — 2.67"},
                                {4, 6, "Maximum / English speakers / Legs — 4"},
                                {1, 7, "ID — 35"},
                                {3, 7, "Average / English speakers / Tails — 0.33"},
                                {4, 7, "Maximum / English speakers / Tails — 1"},
                            });
    }
    {
        // The first column's cells name their headers by id; the rest are scanned.
        SCOPED_TRACE("MiddleColumn");
        ExpectEveryDataCell(HandTable(kMiddleColumnTable), {
                                                               {1, 2, "Negative / Mood — Sad"},
                                                               {3, 2, "Positive / Mood — Happy"},
                                                               {1, 3, "Negative / Grade — Failing"},
                                                               {3, 3, "Positive / Grade — Passing"},
                                                           });
    }
    const std::vector<std::vector<SpokenCase>> expected = {
        {{1, 2, "Top — a"}, {2, 2, "Top2 — b"}, {1, 4, "Mid — c"}, {2, 4, "Mid2 — d"}},
        {{2, 2, "X / R — 1"}, {2, 3, "X / S — 2"}, {3, 3, "Y / S — 3"}},
        {{1, 2, "H — foot"}, {1, 3, "H — body"}},
        {{1, 3, "Both / C / A / B / C2 — wide"},
         {1, 4, "Both / A — 1"},
         {2, 4, "Both / B — 2"},
         {3, 4, "C / C2 — 3"}},
    };
    ASSERT_EQ(expected.size(), kScanTables.size());
    for (std::size_t i = 0; i < kScanTables.size(); ++i) {
        SCOPED_TRACE(kScanTables[i].first);
        ExpectEveryDataCell(HandTable(kScanTables[i].second), expected[i]);
    }
}

TEST(CellAnnouncement, CaptionHeaderCellsAndCellsWithoutHeaders) {
    struct Case {
        const char* Name;
        std::vector<THandRow> Rows;
        int Col;
        int Row;
        const char* Entering;  // spoken when the reader enters the table at the cell
        const char* Within;    // spoken when it moves there from inside the table
        bool NoHeader;
    };
    const Case cases[] = {
        {"CaptionWhenEntering",
         {{rkCaption, {"<td>売上", "<td>"}},
          {rkThead, {"<th scope=col>", "<th scope=col>2024年"}},
          {rkTbody, {"<th scope=row>東京", "<td>140"}}},
         2, 3, "表「売上」 — 2024年 / 東京 — 140", "2024年 / 東京 — 140", false},
        {"NoCaption", {{rkTbody, {"<th>A", "<td>1"}}}, 2, 1, "表 — A — 1", "A — 1", false},
        {"NoHeaderAtAll",
         {{rkTbody, {"<td>a", "<td>b"}}, {rkTbody, {"<td>c", "<td>d"}}},
         2, 2, "表 — 見出しなし — d", "見出しなし — d", true},
        // A header cell is read by its text and the headers it has itself.
        {"HeaderCell",
         {{rkThead, {"<th scope=col>地域", "<th scope=col>人口"}},
          {rkTbody, {"<th scope=row>東京", "<td>14"}}},
         1, 2, "表 — 地域 — 東京", "地域 — 東京", false},
        {"TopLeftHeader", {{rkThead, {"<th>A", "<th>B"}}}, 1, 1, "表 — A", "A", false},
        // headers naming no cell of the table leaves the cell without a header.
        {"HeadersNamingNothing",
         {{rkThead, {"<th>A"}}, {rkTbody, {"<td headers=zz>1"}}},
         1, 2, "表 — 見出しなし — 1", "見出しなし — 1", true},
        {"LineBreaksAsBlanks",
         {{rkThead, {"<th>上\n下"}}, {rkTbody, {"<td> 1\n2 "}}},
         1, 2, "表 — 上 下 — 1 2", "上 下 — 1 2", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        TTableDocument doc;
        LoadHandRows(doc, c.Rows);
        TCellAnnouncer announcer(doc);
        const std::optional<TAnnouncement> a = announcer.Announce(c.Col, c.Row, {});
        ASSERT_TRUE(a);
        EXPECT_EQ(a->Spoken(true), c.Entering);
        EXPECT_EQ(a->Spoken(false), c.Within);
        EXPECT_EQ(a->NoHeader(), c.NoHeader);
    }
}

// A two-level header made with the program's commands: the merged cells speak as one, rows
// outside the table say what they are, and only a change forms the table again.
TEST(CellAnnouncement, FollowsTheDocument) {
    TTableDocument doc;
    doc.LoadTableText({"売上,,", "地域,2024年,", ",上期,下期", "東京,140,150", "大阪,90,95"},
                      TDelimiterKind::dkComma);
    doc.ApplyRowKind(1, 1, rkCaption);
    doc.ApplyTheadRule(2, 3, true);
    doc.ApplyRowKind(2, 3, rkThead);
    doc.MergeCells({1, 2, 1, 3});
    doc.MergeCells({2, 2, 3, 2});
    doc.SetCellsTh({1, 4, 1, 5}, true);
    doc.SetAttributeInCells({1, 4, 1, 5}, "scope", "row");
    TCellAnnouncer announcer(doc);
    const TOutputPreferences preferences;
    const auto spoken = [&](int col, int row) {
        return announcer.Announce(col, row, preferences).value().Spoken(false);
    };
    const struct {
        int Col;
        int Row;
        const char* Spoken;
    } cells[] = {
        {2, 4, "2024年 / 上期 / 東京 — 140"},
        {3, 4, "2024年 / 下期 / 東京 — 150"},
        {2, 5, "2024年 / 上期 / 大阪 — 90"},
        {3, 5, "2024年 / 下期 / 大阪 — 95"},
        // Cells under a merge speak as the merged cell.
        {3, 2, "2024年"},
        {1, 3, "地域"},
        {1, 1, "表のキャプション「売上」"},
    };
    for (const auto& c : cells) {
        SCOPED_TRACE(c.Spoken);
        EXPECT_EQ(spoken(c.Col, c.Row), c.Spoken);
    }
    EXPECT_EQ(announcer.Announce(2, 4, preferences)->Caption, "売上");
    EXPECT_EQ(announcer.FormCount(), 1);
    EXPECT_FALSE(announcer.Announce(0, 1, preferences));
    EXPECT_FALSE(announcer.Announce(4, 1, preferences));

    // Typing changes the texts in the formed table; the table is not formed again.
    doc.SetCellText(2, 3, "第1四半期");
    EXPECT_EQ(spoken(2, 4), "2024年 / 第1四半期 / 東京 — 140");
    doc.SetCellText(2, 4, "");
    EXPECT_EQ(spoken(2, 4), "2024年 / 第1四半期 / 東京 — 空白");
    // A header emptied says nothing any more.
    doc.SetCellText(1, 4, " ");
    EXPECT_EQ(spoken(2, 4), "2024年 / 第1四半期 — 空白");
    doc.SetCellText(1, 4, "東京");
    EXPECT_EQ(announcer.FormCount(), 1);
    // A caption's text is the table's; it forms the table again.
    doc.SetCellText(1, 1, "売上高");
    EXPECT_EQ(announcer.Announce(2, 4, preferences)->Caption, "売上高");
    EXPECT_EQ(announcer.FormCount(), 2);
    // The row header gone, the cell still has its column headers.
    doc.SetCellsTh({1, 4, 1, 4}, false);
    EXPECT_EQ(spoken(2, 4), "2024年 / 第1四半期 — 空白");
    EXPECT_EQ(announcer.FormCount(), 3);
    // The output's preferences count: a basic table has no row groups, but the same headers.
    TOutputPreferences basic;
    basic.BasicTable = true;
    EXPECT_EQ(announcer.Announce(3, 5, basic)->Spoken(false), "2024年 / 下期 / 大阪 — 95");
    EXPECT_EQ(announcer.FormCount(), 4);
}

// Two tables in one grid: each cell is announced within its own table.
TEST(CellAnnouncement, EachTableOnItsOwn) {
    TTableDocument doc;
    LoadHandRows(doc, {{rkThead, {"<th>A", "<th>B"}},
                       {rkTbody, {"<td>1", "<td>2"}},
                       {rkBlock, {"<td>間の段落"}},
                       {rkCaption, {"<td>二つ目"}},
                       {rkTbody, {"<td>3", "<td>4"}}});
    TCellAnnouncer announcer(doc);
    const TOutputPreferences preferences;
    EXPECT_EQ(announcer.Announce(2, 2, preferences)->Spoken(true), "表 — B — 2");
    EXPECT_EQ(announcer.Announce(1, 3, preferences)->Spoken(true), "表の外の文章「間の段落」");
    const TAnnouncement second = *announcer.Announce(2, 5, preferences);
    EXPECT_EQ(second.Spoken(true), "表「二つ目」 — 見出しなし — 4");
    EXPECT_EQ(second.TableFirstRow, 4);
    EXPECT_EQ(announcer.Announce(1, 2, preferences)->TableFirstRow, 1);
}

// A long table formed a slice at a time, as the window does between its events: it takes
// several calls and says what the table formed at once says. Texts typed while it is half laid
// out are not lost, and forming does not start again for them; a structural change restarts.
// Large enough that a table formed again lets go of the one before on a thread of its own.
TEST(CellAnnouncement, FormedInSlicesAsAtOnce) {
    std::vector<std::string> lines{"地域,上期,下期"};
    for (int r = 1; r <= 7000; ++r) {
        lines.push_back("支店" + std::to_string(r) + "," + std::to_string(r) + ",x");
    }
    TTableDocument doc;
    doc.LoadTableText(lines, TDelimiterKind::dkComma);
    doc.ApplyTheadRule(1, 1, true);
    doc.ApplyRowKind(1, 1, rkThead);
    doc.SetCellsTh({1, 2, 1, 7001}, true);
    doc.MergeCells({3, 300, 3, 310});
    const TOutputPreferences preferences;
    const auto past = TCellAnnouncer::TClock::now();

    TCellAnnouncer sliced(doc);
    int calls = 1;
    ASSERT_FALSE(sliced.Prepare(500, preferences, past));
    // Half laid out, a row already laid out and a header change.
    doc.SetCellText(1, 20, "本店");
    doc.SetCellText(2, 1, "前期");
    while (!sliced.Prepare(500, preferences, past)) {
        ++calls;
    }
    EXPECT_GT(calls, 5);
    EXPECT_EQ(sliced.FormCount(), 1);

    TCellAnnouncer whole(doc);
    for (const auto& [col, row] :
         std::vector<std::pair<int, int>>{{2, 20}, {2, 500}, {3, 305}, {3, 311}, {1, 7001}}) {
        SCOPED_TRACE(std::to_string(col) + ", " + std::to_string(row));
        EXPECT_EQ(sliced.Announce(col, row, preferences), whole.Announce(col, row, preferences));
    }
    EXPECT_EQ(sliced.Announce(2, 20, preferences)->Spoken(false), "前期 / 本店 — 19");
    // Formed, a move within the table asks for nothing more.
    EXPECT_TRUE(sliced.Prepare(3, preferences, past));
    EXPECT_EQ(sliced.FormCount(), 1);

    // The new row's data cell would leave the first column no row headers; made a header
    // while the table forms again, it keeps them.
    doc.InsertRow(450);
    ASSERT_FALSE(sliced.Prepare(500, preferences, past));
    doc.SetCellsTh({1, 450, 1, 450}, true);
    while (!sliced.Prepare(500, preferences, past)) {
    }
    EXPECT_EQ(sliced.FormCount(), 3);
    TCellAnnouncer again(doc);
    for (const auto& [col, row] :
         std::vector<std::pair<int, int>>{{2, 101}, {3, 500}, {2, 450}, {3, 451}}) {
        SCOPED_TRACE(std::to_string(col) + ", " + std::to_string(row));
        EXPECT_EQ(sliced.Announce(col, row, preferences), again.Announce(col, row, preferences));
    }
    EXPECT_EQ(sliced.Announce(3, 101, preferences)->Spoken(false), "下期 / 支店100 — x");
}
