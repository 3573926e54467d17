/*
 * Two tests open a file back into the main window through scripted questions. The first builds a
 * table with a caption row, a thead row, a merge and a link, then triggers S2 with the save-file
 * name scripted. It opens the written file in a second window and expects byte-equal markup, plus
 * each marking read back from the model. The second feeds an HTML file holding a table nested in a
 * cell, and expects the outer cell to load and exactly one recorded message that names the file.
 */
#include <gtest/gtest.h>

#include <QAction>
#include <filesystem>
#include <fstream>

#include "CellProperties.h"
#include "ErrorBox.h"
#include "ErrorRecorder.h"
#include "MainForm.h"
#include "ScriptedQuestions.h"
#include "MarkupOutput.h"
#include "TestEnv.h"

// Saved markup is the work file: opening it again brings the marked-up table back.

namespace {}  // namespace

TEST(ReopenMarkup, SavedTableOpensAgainWithItsMarkings) {
    ErrorRecorder messages;
    const std::string saved = (TestRoot() / "work.xhtml").string();
    std::string bytes;
    {
        // The first window and its questions live only inside this block, so they are destroyed
        // before the second window opens the file.
        TScriptedQuestions questions;
        TMainForm form({}, &questions);
        TTableDocument& doc = form.Document();
        // Row 1 is a lone title, row 2 the column heads, and rows 3 and 4 data; each line is split
        // on commas.
        doc.LoadTableText({"人口", "都市,人口", "東京,1400", "大阪,880"}, TDelimiterKind::dkComma);
        doc.ApplyRowKind(1, 1, TRowKind::rkCaption);
        doc.ApplyTheadRule(2, 2, true);
        doc.ApplyRowKind(2, 2, TRowKind::rkThead);
        // Braces give left column, top row, right column, bottom row. This merges the two cells of
        // row 4, so (2, 4) becomes covered from its left.
        doc.MergeCells({1, 4, 2, 4});
        doc.SetCellsHref({1, 3, 1, 3}, "tokyo.html");
        // The save dialog is answered with the path; the bytes taken afterwards from the same
        // document are the reference for the reopened one.
        questions.OnSaveFileName = [&] { return QString::fromStdString(saved); };
        form.S2->trigger();
        bytes = TMarkupWriter().MarkupBytes(doc, form.Preferences());
    }
    TScriptedQuestions questions;
    TMainForm again({}, &questions);
    questions.OnOpenFileName = [&] { return QString::fromStdString(saved); };
    again.actOpen->trigger();
    EXPECT_TRUE(messages.messages.isEmpty()) << messages.messages.join('\n').toStdString();
    const TTableDocument& doc = again.Document();
    // Besides equal bytes, each marking is checked on its own: column 0 shows the row's role, (2,
    // 2) is a header cell, (2, 4) stays covered and (1, 3) keeps its link.
    EXPECT_EQ(TMarkupWriter().MarkupBytes(doc, again.Preferences()), bytes);
    EXPECT_EQ(doc.Grid().Cells(0, 2), "thead");
    EXPECT_TRUE(FindCell(doc, 2, 2)->Th);
    EXPECT_EQ(FindCell(doc, 2, 4)->Cover, TCellCover::ccLeft);
    EXPECT_EQ(FindCell(doc, 1, 3)->Href(), "tokyo.html");
}

TEST(ReopenMarkup, WhatTheTableCannotHoldIsToldAndTheRestLoads) {
    ErrorRecorder messages;
    const auto path = TestRoot() / "nested.html";
    // The inner table sits inside the second cell of the outer row.
    std::ofstream(path) << "<table><tr><td>a</td><td><table><tr><td>x</td></tr></table></td></tr>"
                           "</table>";
    TScriptedQuestions questions;
    TMainForm form({}, &questions);
    // OpenTableFile is called directly, without the open dialog.
    form.OpenTableFile(QString::fromStdString(path.string()));
    EXPECT_EQ(form.Document().Grid().Cells(1, 1), "a");
    // The part the table cannot hold gives exactly one message, and that message includes the
    // file's path.
    ASSERT_EQ(messages.messages.size(), 1);
    EXPECT_TRUE(messages.messages.front().contains(QString::fromStdString(path.string())));
}
