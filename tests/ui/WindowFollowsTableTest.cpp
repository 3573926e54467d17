#include <gtest/gtest.h>
#include <QLabel>

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QStatusBar>
#include <QStatusTipEvent>
#include <QTest>
#include <QTreeWidget>
#include <cstdlib>
#include <functional>

#include "AttributeForm.h"
#include "AttributeListEditor.h"
#include "CellProperties.h"
#include "CheckForm.h"
#include "ErrorBox.h"
#include "ErrorRecorder.h"
#include "MainForm.h"
#include "OutputForm.h"
#include "Screenshot.h"
#include "SelectedCellsPage.h"
#include "StrColGrid.h"
#include "TestEnv.h"
#include "WindowFixture.h"

// The window follows the document: whatever changed the table or moved the current cell, the
// panel and the status bar show the table as it now is, and text typed into the grid's editor
// reaches the table before any command runs.

namespace {

struct FollowFixture : TWindowFixture {
    TSelectedCellsPage& cells = *form.tbsSelectedCells;

    FollowFixture() {
        form.resize(640, 400);
        form.show();
    }
    QPoint CellCentre(int col, int row) const {
        return form.gTable->visualRect(form.gTable->model()->index(row - 1, col - 1)).center();
    }
    void ClickWith(Qt::MouseButton button, int col, int row) {
        QApplication::processEvents();  // the view lays its cells out lazily
        QTest::mouseClick(form.gTable->viewport(), button, {}, CellCentre(col, row));
    }
    const std::string& Text(int col, int row) { return Doc().Grid().Cells(col, row); }
    // Opens the in-place editor on (col, row) and types text into it without committing.
    void TypeWithoutEnter(int col, int row, const QString& text) {
        if (!form.actEditMode->isChecked()) {
            form.actEditMode->trigger();
        }
        ClickWith(Qt::LeftButton, col, row);
        QApplication::processEvents();
        ASSERT_EQ(Doc().Grid().Col(), col);
        ASSERT_EQ(Doc().Grid().Row(), row);
        // Editors of earlier edits may linger until deleted later: take the one shown.
        QLineEdit* editor = nullptr;
        for (QLineEdit* candidate : form.gTable->findChildren<QLineEdit*>()) {
            if (candidate->isVisible()) {
                editor = candidate;
            }
        }
        ASSERT_NE(editor, nullptr);
        editor->selectAll();
        QTest::keyClicks(editor, text);
    }
};

}  // namespace

TEST_F(FollowFixture, TypedTextReachesTheTableBeforeEveryCommand) {
    struct Case {
        const char* name;
        std::function<void(FollowFixture&)> command;
        std::vector<std::string> row1;  // texts of row 1 afterwards
    };
    const Case cases[] = {
        {"InsertCell", [](auto& f) { f.form.actInsertCell->trigger(); }, {"a", "", "XYZ"}},
        {"DeleteCell", [](auto& f) { f.form.actDeleteCell->trigger(); }, {"a", "c", ""}},
        {"Concat", [](auto& f) { f.form.actConcat->trigger(); }, {"aXYZ", "", "c"}},
        {"InsertRow", [](auto& f) { f.form.actInsertRow->trigger(); }, {"", "", ""}},
        {"Th", [](auto& f) { f.cells.cbTh->click(); }, {"a", "XYZ", "c"}},
        {"SetAttribute",
         [](auto& f) {
             f.questions.OnDialog = [](QDialog& dialog) {
                 auto& d = dynamic_cast<TAttributeForm&>(dialog);
                 d.leName->setText(QStringLiteral("class"));
                 d.leValue->setText(QStringLiteral("x"));
                 return int(QDialog::Accepted);
             };
             f.cells.btnSetAttribute->click();
         },
         {"a", "XYZ", "c"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Load({"a,b,c", "d,e,f", "g,h,i"});
        TypeWithoutEnter(2, 1, QStringLiteral("XYZ"));
        c.command(*this);
        std::vector<std::string> row1;
        for (int col = 1; col <= 3; ++col) {
            row1.push_back(Text(col, 1));
        }
        EXPECT_EQ(row1, c.row1);
        if (std::string(c.name) == "InsertRow") {
            EXPECT_EQ(Text(2, 2), "XYZ");
        }
    }
    EXPECT_TRUE(errors.messages.isEmpty()) << errors.messages.join('\n').toStdString();
}

TEST_F(FollowFixture, OutputCommandsTakeTheTypedText) {
    Load({"a,b"});
    TypeWithoutEnter(2, 1, QStringLiteral("typed"));
    form.Show1->trigger();
    EXPECT_TRUE(
        form.OutputForm->mmSource->toPlainText().contains(QStringLiteral("<td>typed</td>")));
    TypeWithoutEnter(1, 1, QStringLiteral("again"));
    form.N6->trigger();
    EXPECT_TRUE(QApplication::clipboard()->text().contains(QStringLiteral("<td>again</td>")));
}

TEST_F(FollowFixture, PanelShowsTheCurrentCellAfterEveryKindOfChange) {
    Load({"a,b,c", "d,e,f", "g,h,i"});
    Doc().SetCellsHref({1, 1, 1, 1}, "first.html");
    ClickWith(Qt::LeftButton, 1, 1);
    EXPECT_EQ(cells.leHref->text(), QStringLiteral("first.html"));

    // A structural command puts a fresh cell under the current position.
    form.actInsertCol->trigger();
    EXPECT_EQ(cells.leHref->text(), QString());
    form.actDeleteCol->trigger();
    EXPECT_EQ(cells.leHref->text(), QStringLiteral("first.html"));

    // Merging covers the current cell; unmerging frees it again.
    questions.OnConfirmMerge = [] { return true; };
    ClickWith(Qt::LeftButton, 1, 2);
    QTest::mouseClick(form.gTable->viewport(), Qt::LeftButton, Qt::ShiftModifier, CellCentre(2, 2));
    ASSERT_EQ(Doc().Grid().Selection(), (TGridRect{1, 2, 2, 2}));
    cells.btnSpan->click();
    EXPECT_FALSE(cells.btnSpan->isEnabled());
    EXPECT_TRUE(cells.btnUnspan->isEnabled());
    cells.btnUnspan->click();
    EXPECT_TRUE(cells.btnSpan->isEnabled());
    EXPECT_FALSE(cells.btnUnspan->isEnabled());

    // A load shows the new table's first cell, not the old one's link.
    ClickWith(Qt::LeftButton, 1, 1);
    EXPECT_EQ(cells.leHref->text(), QStringLiteral("first.html"));
    Load({"x,y"});
    EXPECT_EQ(cells.leHref->text(), QString());
    EXPECT_TRUE(errors.messages.isEmpty()) << errors.messages.join('\n').toStdString();
}

TEST_F(FollowFixture, RightClickMovesThePanelWithTheCurrentCell) {
    Load({"a,b,c", "d,e,f", "g,h,i"});
    ClickWith(Qt::LeftButton, 1, 1);
    QTest::keyClicks(cells.leHref, QStringLiteral("one.html"));
    ASSERT_EQ(FindCell(Doc(), 1, 1)->Href(), "one.html");

    ClickWith(Qt::RightButton, 3, 3);
    ASSERT_EQ(Doc().Grid().Col(), 3);
    ASSERT_EQ(Doc().Grid().Row(), 3);
    EXPECT_EQ(cells.leHref->text(), QString());
    QTest::keyClicks(cells.leHref, QStringLiteral("x"));
    EXPECT_EQ(FindCell(Doc(), 3, 3)->Href(), "x");
    EXPECT_EQ(FindCell(Doc(), 1, 1)->Href(), "one.html");
}

TEST_F(FollowFixture, StatusBarShowsPositionAndSize) {
    Load({"a,b,c", "d,e,f"});
    EXPECT_EQ(form.lblPosition->text(), QStringLiteral("行 1, 列 1（2 行 × 3 列）"));
    ClickWith(Qt::LeftButton, 3, 2);
    EXPECT_EQ(form.lblPosition->text(), QStringLiteral("行 2, 列 3（2 行 × 3 列）"));
    form.actInsertRow->trigger();
    EXPECT_EQ(form.lblPosition->text(), QStringLiteral("行 2, 列 3（3 行 × 3 列）"));
}

// A menu item's hint cleared the status bar on leaving it, and the position was gone until the
// next move. A message covers the position only while it is shown; a move clears it.
TEST_F(FollowFixture, ThePositionComesBackAfterAMessage) {
    Load({"a,b,c", "d,e,f"});
    form.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&form));
    const QString position = QStringLiteral("行 1, 列 1（2 行 × 3 列）");
    for (const QString& hint : {QStringLiteral("メニューの説明"), QString()}) {
        QStatusTipEvent tip(hint);
        QApplication::sendEvent(&form, &tip);
    }
    EXPECT_TRUE(form.statusBar()->currentMessage().isEmpty());
    EXPECT_TRUE(form.lblPosition->isVisible());
    EXPECT_EQ(form.lblPosition->text(), position);
    form.statusBar()->showMessage(QStringLiteral("保存しました"));
    EXPECT_FALSE(form.lblPosition->isVisible());
    ClickWith(Qt::LeftButton, 3, 2);
    EXPECT_TRUE(form.statusBar()->currentMessage().isEmpty());
    EXPECT_TRUE(form.lblPosition->isVisible());
}

TEST_F(FollowFixture, GridFailuresReachTheErrorBox) {
    emit form.gTable->Failure(QStringLiteral("描画できません"));
    EXPECT_EQ(errors.messages, QStringList{QStringLiteral("描画できません")});
}

TEST_F(FollowFixture, CheckWindowFollowsTheTableAndLeadsToTheFinding) {
    Load({"名前,人口", "東京,1400"});
    form.actCheck->trigger();
    ASSERT_TRUE(form.CheckForm->isVisible());
    const auto rules = [this] {
        QStringList texts;
        for (int i = 0; i < form.CheckForm->lvFindings->topLevelItemCount(); ++i) {
            const QTreeWidgetItem* item = form.CheckForm->lvFindings->topLevelItem(i);
            for (int column = 0; column < item->columnCount(); ++column) {
                texts << item->text(column);
            }
        }
        return texts.join(' ');
    };
    EXPECT_TRUE(rules().contains(QStringLiteral("no-header"))) << rules().toStdString();

    // Marking the header row up clears the finding once the window has followed the change.
    Doc().ApplyTheadRule(1, 1, true);
    Doc().ApplyRowKind(1, 1, TRowKind::rkThead);
    QApplication::processEvents();
    EXPECT_FALSE(rules().contains(QStringLiteral("no-header"))) << rules().toStdString();

    // Going to a finding selects its place in the grid.
    Doc().SetCellsTh({2, 2, 2, 2}, true);
    QApplication::processEvents();
    emit form.CheckForm->GoToCell(2, 2);
    EXPECT_EQ(Doc().Grid().Col(), 2);
    EXPECT_EQ(Doc().Grid().Row(), 2);
    emit form.CheckForm->GoToCell(0, 1);
    EXPECT_EQ(Doc().Grid().Selection(), (TGridRect{1, 1, 2, 1}));
}

// A large table is checked off the window's thread: the window says so at once, the findings of
// a column of headers come as one entry that selects the column, a change while checking
// leaves no stale findings, and the closed window holds none.
TEST_F(FollowFixture, LargeTableIsCheckedOffTheWindowsThreadAndGrouped) {
    std::vector<std::string> lines;
    for (int r = 1; r <= 6000; ++r) {
        std::string line = "地域" + std::to_string(r);
        for (int c = 2; c <= 12; ++c) {
            line += "," + std::to_string(r * c);
        }
        lines.push_back(line);
    }
    Load(lines);
    Doc().SetCellsTh({1, 2, 1, 6000}, true);
    const auto entries = [this] {
        QStringList texts;
        for (int i = 0; i < form.CheckForm->lvFindings->topLevelItemCount(); ++i) {
            const QTreeWidgetItem* item = form.CheckForm->lvFindings->topLevelItem(i);
            texts << item->text(3) + QLatin1Char('@') + item->text(1);
        }
        return texts;
    };
    const QString checking = QStringLiteral("検査しています…");
    form.actCheck->trigger();
    EXPECT_EQ(form.CheckForm->lSummary->text(), checking);
    QTRY_VERIFY_WITH_TIMEOUT(form.CheckForm->lSummary->text() != checking, 60'000);
    const QString scope = QStringLiteral("missing-scope@2–6000 行 1 列 (5,999 件)");
    ASSERT_TRUE(entries().contains(scope)) << entries().join(' ').toStdString();
    EXPECT_LE(entries().size(), 6) << entries().join(' ').toStdString();

    form.CheckForm->lvFindings->setCurrentItem(
        form.CheckForm->lvFindings->topLevelItem(entries().indexOf(scope)));
    QTest::keyClick(form.CheckForm->lvFindings, Qt::Key_Return);
    EXPECT_EQ(Doc().Grid().Selection(), (TGridRect{1, 2, 1, 6000}));
    if (const char* folder = std::getenv("QUILLET_SCREENSHOT_DIR")) {
        SaveScreenshot(*form.CheckForm, QString::fromUtf8(folder),
                       QStringLiteral("check-large-table.png"));
        SaveScreenshot(form, QString::fromUtf8(folder), QStringLiteral("check-large-window.png"));
    }

    // Changed while a check runs: the findings of the table before the change never show.
    Doc().SetCellsTh({1, 2, 1, 6000}, false);
    QApplication::processEvents();
    ASSERT_EQ(form.CheckForm->lSummary->text(), checking);
    Doc().SetCellsTh({1, 2, 1, 6000}, true);
    QApplication::processEvents();
    QTRY_VERIFY_WITH_TIMEOUT(form.CheckForm->lSummary->text() != checking, 60'000);
    EXPECT_TRUE(entries().contains(scope)) << entries().join(' ').toStdString();
    Doc().SetCellsTh({1, 2, 1, 6000}, false);
    QApplication::processEvents();
    QTRY_VERIFY_WITH_TIMEOUT(form.CheckForm->lSummary->text() != checking, 60'000);
    EXPECT_FALSE(entries().join(' ').contains(QStringLiteral("missing-scope")))
        << entries().join(' ').toStdString();

    form.CheckForm->btnClose->click();
    EXPECT_EQ(form.CheckForm->lvFindings->topLevelItemCount(), 0);
}

// The check window asks with the window's preferences: with headers/id on, the header cells the
// output ties to their data cells are no longer listed as lacking scope.
TEST_F(FollowFixture, CheckWindowCountsHeadersIdsAsAssociation) {
    form.OpenTableFile(QString::fromStdString(
        WriteTestFile("complex.xhtml",
                      "<table><caption>売上</caption><thead><tr><th rowspan=\"2\">地域</th>"
                      "<th colspan=\"2\">売上</th></tr><tr><th>上期</th><th>下期</th></tr></thead>"
                      "<tbody><tr><th>東</th><td>1</td><td>2</td></tr></tbody></table>")));
    const auto missingScope = [this] {
        int count = 0;
        for (int i = 0; i < form.CheckForm->lvFindings->topLevelItemCount(); ++i) {
            const QTreeWidgetItem* item = form.CheckForm->lvFindings->topLevelItem(i);
            for (int column = 0; column < item->columnCount(); ++column) {
                count += item->text(column).contains(QStringLiteral("missing-scope"));
            }
        }
        return count;
    };
    TOutputPreferences preferences = form.Preferences();
    preferences.HeadersIds = false;
    form.SetPreferences(preferences);
    form.actCheck->trigger();
    EXPECT_EQ(missingScope(), 5);
    preferences.HeadersIds = true;
    form.SetPreferences(preferences);
    form.actCheck->trigger();
    // Only 地域 stays: it heads no data cell, so no headers name it.
    EXPECT_EQ(missingScope(), 1);
    EXPECT_TRUE(errors.messages.isEmpty()) << errors.messages.join('\n').toStdString();
}
