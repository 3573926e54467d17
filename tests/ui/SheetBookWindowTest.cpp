#include <gtest/gtest.h>

#include <QAction>
#include <QInputDialog>

#include "BookFiles.h"
#include "CellProperties.h"
#include "ErrorRecorder.h"
#include "MainForm.h"
#include "MarkupOutput.h"
#include "ScriptedQuestions.h"

namespace {

// Two sheets, the second active: a cover and a small table with a head row and a merge.
std::string TwoSheetBook() {
    TTestXlsx book("window.xlsx");
    lxw_worksheet* cover = book.Sheet("表紙");
    lxw_worksheet* data = book.Sheet("データ");
    worksheet_write_string(cover, 0, 0, "表紙の文字", nullptr);
    worksheet_write_string(data, 0, 0, "名前", nullptr);
    worksheet_write_string(data, 0, 1, "値", nullptr);
    worksheet_write_string(data, 1, 0, "一", nullptr);
    worksheet_write_number(data, 1, 1, 0.5, book.NumberFormat("0%"));
    worksheet_merge_range(data, 2, 0, 2, 1, "結合", nullptr);
    worksheet_freeze_panes(data, 1, 0);
    worksheet_activate(data);
    return book.Save();
}

}  // namespace

// ファイルを開く on a book asks which sheet, the active one chosen at first, and loads it as
// the spreadsheet shows it.
TEST(SheetBookWindow, OpensTheSheetTheUserChooses) {
    ErrorRecorder errors;
    const QString path = QString::fromStdString(TwoSheetBook());
    TScriptedQuestions questions;
    TMainForm form({}, &questions);
    questions.OnOpenFileName = [&] { return path; };
    QStringList offered;
    int first = -1;
    questions.OnChooseSheet = [&](const QStringList& sheets, int current) {
        offered = sheets;
        first = current;
        return current;
    };
    form.actOpen->trigger();
    EXPECT_TRUE(errors.messages.isEmpty()) << errors.messages.join('\n').toStdString();
    EXPECT_EQ(offered, (QStringList{QStringLiteral("表紙（1 行 × 1 列）"),
                                    QStringLiteral("データ（3 行 × 2 列）")}));
    EXPECT_EQ(first, 1);
    const TTableDocument& doc = form.Document();
    EXPECT_EQ(doc.Grid().Cells(1, 1), "名前");
    EXPECT_EQ(doc.Grid().Cells(2, 2), "50%");
    EXPECT_EQ(doc.Grid().Cells(0, 1), "thead");
    EXPECT_EQ(FindCell(doc, 2, 3)->Cover, TCellCover::ccLeft);
    const std::string markup = TMarkupWriter().MarkupBytes(doc, form.Preferences());
    EXPECT_NE(markup.find("<th scope=\"col\">名前</th>"), std::string::npos) << markup;
    EXPECT_NE(markup.find("<td colspan=\"2\">結合</td>"), std::string::npos) << markup;

    // Cancelling the question leaves the table as it was.
    questions.OnChooseSheet = [](const QStringList&, int) { return -1; };
    form.OpenTableFile(path);
    EXPECT_EQ(doc.Grid().Cells(1, 1), "名前");
}

// The question as the program asks it: a list of the sheets in a dialog, answered by choosing
// one and accepting.
TEST(SheetBookWindow, TheQuestionIsAListOfSheets) {
    ErrorRecorder errors;
    const QString path = QString::fromStdString(TwoSheetBook());
    TScriptedQuestions questions;
    TMainForm form({}, &questions);
    QStringList items;
    questions.OnDialog = [&](QDialog& dialog) {
        auto& input = dynamic_cast<QInputDialog&>(dialog);
        items = input.comboBoxItems();
        EXPECT_TRUE(input.testOption(QInputDialog::UseListViewForComboBoxItems));
        EXPECT_EQ(input.textValue(), items.value(1));
        input.setTextValue(items.value(0));
        return int(QDialog::Accepted);
    };
    form.OpenTableFile(path);
    EXPECT_EQ(items.size(), 2);
    EXPECT_EQ(form.Document().Grid().Cells(1, 1), "表紙の文字");
    EXPECT_TRUE(errors.messages.isEmpty()) << errors.messages.join('\n').toStdString();
}

// データだけを読み込む pours a sheet's texts into the table as it is marked up.
TEST(SheetBookWindow, PoursASheetsTexts) {
    ErrorRecorder errors;
    const QString path = QString::fromStdString(TwoSheetBook());
    TScriptedQuestions questions;
    TMainForm form({}, &questions);
    TTableDocument& doc = form.Document();
    doc.LoadTableText({"x,y"}, TDelimiterKind::dkComma);
    doc.SetCellsEm({2, 1, 2, 1}, true);
    questions.OnOpenFileName = [&] { return path; };
    questions.OnChooseSheet = [](const QStringList&, int current) { return current; };
    form.actPourFile->trigger();
    EXPECT_EQ(doc.Grid().Cells(1, 1), "名前");
    EXPECT_EQ(doc.Grid().Cells(2, 2), "50%");
    const TTableCell* kept = FindCell(doc, 2, 1);
    ASSERT_NE(kept, nullptr);
    EXPECT_TRUE(kept->Em);
    EXPECT_TRUE(errors.messages.isEmpty()) << errors.messages.join('\n').toStdString();
}
