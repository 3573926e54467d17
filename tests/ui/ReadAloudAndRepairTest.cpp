// 読み上げ on the side panel and in the preview, and 修正 in the check window.

#include <gtest/gtest.h>

#include <QAccessible>
#include <QAction>
#include <QApplication>
#include <QLabel>
#include <QPushButton>
#include <QStatusBar>
#include <QTest>
#include <QTextBrowser>
#include <QTextTable>
#include <QTreeWidget>
#include <cstdlib>

#include "CheckForm.h"
#include "EditHistory.h"
#include "MarkupOutput.h"
#include "PreviewDock.h"
#include "ReadAloud.h"
#include "Screenshot.h"
#include "SelectedCellsPage.h"
#include "StrColGrid.h"
#include "WindowFixture.h"

namespace {

struct ReadAloudFixture : TWindowFixture {
    ReadAloudFixture() {
        form.resize(900, 600);
        form.show();
        QApplication::processEvents();
    }
    // A caption, a two-level header with merged cells, row headers: as a user marks it up.
    void LoadSales() {
        Load({"売上,,", "地域,2024年,", ",上期,下期", "東京,140,150", "大阪,90,95"});
        Doc().ApplyRowKind(1, 1, TRowKind::rkCaption);
        Doc().ApplyTheadRule(2, 3, true);
        Doc().ApplyRowKind(2, 3, TRowKind::rkThead);
        Doc().MergeCells({1, 2, 1, 3});
        Doc().MergeCells({2, 2, 3, 2});
        Doc().SetCellsTh({1, 4, 1, 5}, true);
        Doc().SetAttributeInCells({1, 4, 1, 5}, "scope", "row");
        QApplication::processEvents();
    }
    // What the label says once it has followed: a table is formed a few milliseconds at a
    // time between events, and a slow build (the sanitizer's) may need more than one pass.
    QString Heard() {
        QApplication::processEvents();
        for (int pass = 0; form.ReadAloud().Pending() && pass < 100'000; ++pass) {
            QApplication::processEvents();
        }
        return form.tbsSelectedCells->AnnouncementText();
    }
    void Key(Qt::Key key) { QTest::keyClick(form.gTable, key); }
    std::string Markup() { return TMarkupWriter().MarkupBytes(Doc(), form.Preferences()); }
    QStringList Findings() {
        QApplication::processEvents();
        QStringList places;
        const QTreeWidget* list = form.CheckForm->lvFindings;
        for (int i = 0; i < list->topLevelItemCount(); ++i) {
            places << list->topLevelItem(i)->text(3) + QLatin1Char('@') +
                          list->topLevelItem(i)->text(1);
        }
        return places;
    }
    void MakeCurrent(const QString& finding) {
        const int index = Findings().indexOf(finding);
        ASSERT_GE(index, 0) << Findings().join(' ').toStdString();
        form.CheckForm->lvFindings->setCurrentItem(
            form.CheckForm->lvFindings->topLevelItem(index));
    }
};

}  // namespace

// Walking the table with the keyboard: the caption on entering, then the headers and the text of
// each cell; editing a header is heard at once.
TEST_F(ReadAloudFixture, FollowsTheKeyboardAndTheEdits) {
    LoadSales();
    form.gTable->setFocus();
    Doc().ViewState().SetCurrent(1, 1);
    EXPECT_EQ(Heard(), QStringLiteral("表のキャプション「売上」"));
    Key(Qt::Key_Down);
    EXPECT_EQ(Heard(), QStringLiteral("表「売上」 — 地域"));
    // Under the merge the merged cell speaks; within the table the caption is not repeated.
    Key(Qt::Key_Down);
    EXPECT_EQ(Heard(), QStringLiteral("地域"));
    Key(Qt::Key_Down);
    EXPECT_EQ(Heard(), QStringLiteral("地域 — 東京"));
    Key(Qt::Key_Right);
    ASSERT_EQ(Doc().Grid().Col(), 2);
    ASSERT_EQ(Doc().Grid().Row(), 4);
    EXPECT_EQ(Heard(), QStringLiteral("2024年 / 上期 / 東京 — 140"));
    Key(Qt::Key_Right);
    EXPECT_EQ(Heard(), QStringLiteral("2024年 / 下期 / 東京 — 150"));
    Key(Qt::Key_Down);
    EXPECT_EQ(Heard(), QStringLiteral("2024年 / 下期 / 大阪 — 95"));

    Doc().SetCellText(3, 3, "下半期");
    EXPECT_EQ(Heard(), QStringLiteral("2024年 / 下半期 / 大阪 — 95"));
    Doc().SetCellText(3, 5, "");
    EXPECT_EQ(Heard(), QStringLiteral("2024年 / 下半期 / 大阪 — 空白"));
    form.actUndo->trigger();
    EXPECT_EQ(Heard(), QStringLiteral("2024年 / 下半期 / 大阪 — 95"));

    // From outside the table, the caption comes first.
    Doc().ViewState().SetCurrent(1, 1);
    emit form.gTable->SelectionMoved();
    Heard();
    Doc().ViewState().SetCurrent(2, 4);
    emit form.gTable->SelectionMoved();
    EXPECT_EQ(Heard(), QStringLiteral("表「売上」 — 2024年 / 上期 / 東京 — 140"));
}

TEST_F(ReadAloudFixture, ACellWithoutHeadersIsAWarningAndTheLabelIsReachable) {
    Load({"a,b", "c,d"});
    Doc().ViewState().SetCurrent(2, 2);
    emit form.gTable->SelectionMoved();
    QLabel* label = form.tbsSelectedCells->lblAnnouncement;
    // A table just loaded is entered: its caption (none here) comes first.
    EXPECT_EQ(Heard(), QStringLiteral("表 — 見出しなし — d"));
    EXPECT_TRUE(label->text().contains(QStringLiteral("color: #9c4a00")));
    EXPECT_TRUE(label->text().contains(QStringLiteral("見出しなし")));

    // The accessibility interface gives the label's name and what it says.
    QAccessibleInterface* accessible = QAccessible::queryAccessibleInterface(label);
    ASSERT_NE(accessible, nullptr);
    EXPECT_EQ(accessible->text(QAccessible::Name), QStringLiteral("読み上げ"));
    EXPECT_EQ(accessible->text(QAccessible::Description), QStringLiteral("表 — 見出しなし — d"));
    EXPECT_EQ(form.tbsSelectedCells->lblReadAloud->buddy(), label);
    // Tab reaches it from the grid.
    form.gTable->setFocus();
    bool reached = false;
    for (QWidget* w = form.gTable->nextInFocusChain(); w != form.gTable && !reached;
         w = w->nextInFocusChain()) {
        reached = w == label;
    }
    EXPECT_TRUE(reached);
    EXPECT_TRUE(label->focusPolicy() & Qt::TabFocus);
}

// The empty table at start-up is not a warning: an empty cell is only blank. Each table loaded
// is entered anew, its caption said first, as every move into another table is.
TEST_F(ReadAloudFixture, AnEmptyCellIsBlankAndEveryLoadedTableIsEntered) {
    QLabel* label = form.tbsSelectedCells->lblAnnouncement;
    EXPECT_EQ(Heard(), QStringLiteral("表 — 空白"));
    EXPECT_FALSE(label->text().contains(QStringLiteral("見出しなし")));
    Load({"a,", "c,d"});
    Doc().ViewState().SetCurrent(2, 1);
    emit form.gTable->SelectionMoved();
    EXPECT_EQ(Heard(), QStringLiteral("表 — 空白"));
    Doc().ViewState().SetCurrent(2, 2);
    emit form.gTable->SelectionMoved();
    EXPECT_EQ(Heard(), QStringLiteral("見出しなし — d"));
    Load({"e,f"});
    EXPECT_EQ(Heard(), QStringLiteral("表 — 見出しなし — e"));
}

// A cell of a million characters is said by its start: the label never lays the whole of it out.
TEST_F(ReadAloudFixture, AHugeCellIsSaidByItsStart) {
    Load({"見出し", std::string(1'000'000, 'x') + "end"});
    Doc().ViewState().SetCurrent(1, 2);
    emit form.gTable->SelectionMoved();
    const QString heard = Heard();
    EXPECT_TRUE(heard.startsWith(QStringLiteral("表 — 見出しなし — xxx")))
        << heard.left(40).toStdString();
    EXPECT_TRUE(heard.endsWith(QStringLiteral("x…")));
    EXPECT_LE(heard.size(), 2001);
    EXPECT_LE(form.tbsSelectedCells->lblAnnouncement->text().size(), 2200);
}

TEST_F(ReadAloudFixture, ThePreviewSaysItOnHover) {
    LoadSales();
    form.actPreview->trigger();
    QApplication::processEvents();
    TPreviewDock& dock = *form.PreviewDock;
    dock.Refresh();
    const TPreviewDock::TCellPlace place = dock.PlaceOf(3, 5);
    ASSERT_NE(place.Table, nullptr);
    const QRect at =
        dock.Browser()->cursorRect(place.Table->cellAt(place.Row, place.Column).firstCursorPosition());
    EXPECT_EQ(dock.AnnouncementAt(at.center() + QPoint(2, 0)),
              QStringLiteral("表「売上」 — 2024年 / 下期 / 大阪 — 95"));
    EXPECT_TRUE(dock.AnnouncementAt(QPoint(-50, -50)).isEmpty());
}

// Each repair from the window: the finding goes, the check follows, and one 元に戻す, named after
// the repair, gives the exact table back.
TEST_F(ReadAloudFixture, RepairsAreOneNamedUndoStep) {
    Load({"地域,上期,下期", "東京,140,150", "大阪,90,95"});
    Doc().ApplyRowKind(1, 3, TRowKind::rkTbody);
    form.actCheck->trigger();
    ASSERT_TRUE(Findings().contains(QStringLiteral("no-header@1 行"))) << Findings().join(' ').toStdString();
    const std::string before = Markup();
    const int entries = form.History().Stack().count();

    MakeCurrent(QStringLiteral("no-header@1 行"));
    ASSERT_TRUE(form.CheckForm->btnRepair->isEnabled());
    EXPECT_EQ(form.CheckForm->btnRepair->accessibleDescription(),
              QStringLiteral("先頭の行を見出しの行 (thead) にする"));
    form.CheckForm->btnRepair->click();
    EXPECT_FALSE(Findings().contains(QStringLiteral("no-header@1 行")));
    EXPECT_EQ(form.History().Stack().count(), entries + 1);
    EXPECT_EQ(form.actUndo->text(), QStringLiteral("元に戻す(&U): 先頭の行を見出しの行 (thead) にする"));
    const std::string repaired = Markup();
    EXPECT_NE(repaired.find("<th scope=\"col\">地域</th>"), std::string::npos) << repaired;

    // The row headers then make the header row's missing scope a finding; Ctrl+Enter mends it.
    Doc().SetCellsTh({1, 2, 1, 3}, true);
    ASSERT_TRUE(Findings().contains(QStringLiteral("missing-scope@2 行 1 列")))
        << Findings().join(' ').toStdString();
    const std::string withRowHeaders = Markup();
    MakeCurrent(QStringLiteral("missing-scope@2 行 1 列"));
    form.CheckForm->lvFindings->setFocus();
    QTest::keyClick(form.CheckForm->lvFindings, Qt::Key_Return, Qt::ControlModifier);
    EXPECT_FALSE(Findings().join(' ').contains(QStringLiteral("missing-scope")))
        << Findings().join(' ').toStdString();
    EXPECT_EQ(form.actUndo->text(), QStringLiteral("元に戻す(&U): この列の見出しに scope=\"row\" を付ける"));
    form.actUndo->trigger();
    EXPECT_EQ(Markup(), withRowHeaders);
    EXPECT_TRUE(Findings().join(' ').contains(QStringLiteral("missing-scope")));
    form.actUndo->trigger();
    form.actUndo->trigger();
    EXPECT_EQ(Markup(), before);
    form.actRedo->trigger();
    EXPECT_EQ(Markup(), repaired);
    EXPECT_TRUE(errors.messages.isEmpty()) << errors.messages.join(' ').toStdString();
}

TEST_F(ReadAloudFixture, TheHeadersIdsRepairTurnsThePreferenceOn) {
    LoadSales();
    form.actCheck->trigger();
    MakeCurrent(QStringLiteral("complex-table@2 行 1 列"));
    const int entries = form.History().Stack().count();
    const std::string before = Markup();
    form.CheckForm->btnRepair->click();
    EXPECT_TRUE(form.Preferences().HeadersIds);
    EXPECT_FALSE(Findings().join(' ').contains(QStringLiteral("complex-table")));
    EXPECT_EQ(form.History().Stack().count(), entries);
    EXPECT_NE(Markup(), before);
    EXPECT_TRUE(form.statusBar()->currentMessage().contains(QStringLiteral("設定")));
}

TEST_F(ReadAloudFixture, FindingsWithoutARepairLeaveTheButtonOff) {
    Load({"a,b", "c,d"});
    Doc().SetCellsTh({2, 2, 2, 2}, true);  // a header inside the table: only the user knows
    form.actCheck->trigger();
    MakeCurrent(QStringLiteral("missing-scope@2 行 2 列"));
    EXPECT_FALSE(form.CheckForm->btnRepair->isEnabled());
    const std::string before = Markup();
    QTest::keyClick(form.CheckForm->lvFindings, Qt::Key_Return, Qt::ControlModifier);
    EXPECT_EQ(Markup(), before);
    EXPECT_TRUE(form.CheckForm->lvFindings->currentItem()->text(4).isEmpty());
}

// Pictures of the panel and the check window for a person to look at.
TEST_F(ReadAloudFixture, Screenshots) {
    const char* folder = std::getenv("QUILLET_SCREENSHOT_DIR");
    if (!folder) {
        GTEST_SKIP() << "QUILLET_SCREENSHOT_DIR not set";
    }
    const QString dir = QString::fromUtf8(folder);
    LoadSales();
    Doc().ViewState().SetCurrent(3, 5);
    emit form.gTable->SelectionMoved();
    Heard();
    SaveScreenshot(form, dir, QStringLiteral("read-aloud-window.png"));
    SaveScreenshot(*form.PageControl1, dir, QStringLiteral("read-aloud-panel.png"));
    form.actPreview->trigger();
    QApplication::processEvents();
    form.PreviewDock->Refresh();
    SaveScreenshot(form, dir, QStringLiteral("read-aloud-with-preview.png"));
    Doc().SetAttributeInCells({3, 5, 3, 5}, "headers", "nowhere");
    Doc().ViewState().SetCurrent(3, 5);
    emit form.gTable->SelectionMoved();
    Heard();
    SaveScreenshot(*form.PageControl1, dir, QStringLiteral("read-aloud-no-header.png"));
    form.actCheck->trigger();
    MakeCurrent(QStringLiteral("headers-unknown-id@5 行 3 列"));
    QApplication::processEvents();
    SaveScreenshot(*form.CheckForm, dir, QStringLiteral("check-repair.png"));
}
