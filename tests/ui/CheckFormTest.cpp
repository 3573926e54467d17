/*
 * Tests TCheckForm, the list of findings. ShowFindings fills lvFindings with one row per TFinding:
 * severity, place, message, rule and repair text in columns 0 to 4. It also fills lSummary with a
 * count of all findings and of errors. Return and a double click emit GoToCell with the finding's
 * column and row, while Ctrl+Enter and btnRepair emit RepairChosen only for a finding that carries
 * a repair. Refreshing the list keeps the same finding current when it is still there.
 */
#include "CheckForm.h"

#include <gtest/gtest.h>
#include <QApplication>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>
#include <QTreeWidget>

namespace {

// A finding's two numbers are column then row: (2, 3) shows as row 3 column 2, and column 0 shows
// the row alone.
const std::vector<TFinding> kFindings = {
    {TSeverity::svInfo, 0, 1, "表にキャプションがありません。", "caption-missing"},
    {TSeverity::svError, 2, 3, "td に scope があります。", "scope-on-td"},
};

}  // namespace

TEST(CheckForm, ListsFindingsWithSeverityAndPlace) {
    TCheckForm form;
    form.ShowFindings(kFindings);
    ASSERT_EQ(form.lvFindings->topLevelItemCount(), 2);
    const QTreeWidgetItem* error = form.lvFindings->topLevelItem(1);
    EXPECT_EQ(error->text(0), QStringLiteral("エラー"));
    EXPECT_EQ(error->text(1), QStringLiteral("3 行 2 列"));
    EXPECT_EQ(error->text(3), QStringLiteral("scope-on-td"));
    EXPECT_EQ(form.lvFindings->topLevelItem(0)->text(1), QStringLiteral("1 行"));
    // The summary counts every finding, with the errors in brackets; an empty list shows a
    // sentence instead of a count.
    EXPECT_EQ(form.lSummary->text(), QStringLiteral("2 件 (エラー 1 件)"));
    form.ShowFindings({});
    EXPECT_EQ(form.lvFindings->topLevelItemCount(), 0);
    EXPECT_EQ(form.lSummary->text(), QStringLiteral("直すところは見つかりませんでした。"));
}

TEST(CheckForm, EnterAndDoubleClickGoToTheCell) {
    TCheckForm form;
    form.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&form));
    form.ShowFindings(kFindings);
    QSignalSpy spy(&form, &TCheckForm::GoToCell);
    form.lvFindings->setFocus();
    form.lvFindings->setCurrentItem(form.lvFindings->topLevelItem(1));
    QTest::keyClick(form.lvFindings, Qt::Key_Return);
    ASSERT_EQ(spy.count(), 1);
    // GoToCell's first argument is the column and its second the row, 2 and 3 for the error
    // finding.
    EXPECT_EQ(spy.at(0).at(0).toInt(), 2);
    EXPECT_EQ(spy.at(0).at(1).toInt(), 3);

    QWidget* viewport = form.lvFindings->viewport();
    const QPoint first = form.lvFindings->visualItemRect(form.lvFindings->topLevelItem(0)).center();
    QTest::mouseClick(viewport, Qt::LeftButton, {}, first);
    QTest::mouseDClick(viewport, Qt::LeftButton, {}, first);
    ASSERT_GE(spy.count(), 2);
    // The last emission comes from the double click on the first finding, column 0 and row 1.
    EXPECT_EQ(spy.back().at(0).toInt(), 0);
    EXPECT_EQ(spy.back().at(1).toInt(), 1);
}

TEST(CheckForm, RefreshKeepsTheCurrentFinding) {
    TCheckForm form;
    form.ShowFindings(kFindings);
    form.lvFindings->setCurrentItem(form.lvFindings->topLevelItem(1));
    std::vector<TFinding> after = kFindings;
    after.erase(after.begin());
    after.push_back({TSeverity::svWarning, 1, 4, "x", "empty-header"});
    // The finding at index 1 moves to index 0 and another follows it, yet the current row stays on
    // the scope-on-td finding.
    form.ShowFindings(after);
    EXPECT_EQ(form.lvFindings->currentItem()->text(3), QStringLiteral("scope-on-td"));
}

TEST(CheckForm, RepairButtonAndCtrlEnterAskForTheCurrentFindingsRepair) {
    TCheckForm form;
    form.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&form));
    std::vector<TFinding> findings = kFindings;
    // Only the first finding carries a repair, so only its row shows repair text in column 4.
    findings[0].Repair = {TRepairKind::rpCaptionRow, "先頭の行をキャプション (caption) にする", {}, 1, 1, {}};
    form.ShowFindings(findings);
    QSignalSpy repairs(&form, &TCheckForm::RepairChosen);
    QSignalSpy goes(&form, &TCheckForm::GoToCell);
    EXPECT_EQ(form.lvFindings->topLevelItem(0)->text(4),
              QStringLiteral("先頭の行をキャプション (caption) にする"));
    EXPECT_TRUE(form.lvFindings->topLevelItem(1)->text(4).isEmpty());

    form.lvFindings->setFocus();
    form.lvFindings->setCurrentItem(form.lvFindings->topLevelItem(1));
    // With a finding without a repair current, btnRepair is disabled and Ctrl+Return emits
    // nothing.
    EXPECT_FALSE(form.btnRepair->isEnabled());
    QTest::keyClick(form.lvFindings, Qt::Key_Return, Qt::ControlModifier);
    EXPECT_EQ(repairs.count(), 0);

    form.lvFindings->setCurrentItem(form.lvFindings->topLevelItem(0));
    EXPECT_TRUE(form.btnRepair->isEnabled());
    // Keypad Enter with Ctrl counts like Ctrl+Return, and the button click adds the second
    // RepairChosen, both for caption-missing.
    QTest::keyClick(form.lvFindings, Qt::Key_Enter, Qt::ControlModifier | Qt::KeypadModifier);
    form.btnRepair->click();
    ASSERT_EQ(repairs.count(), 2);
    EXPECT_EQ(repairs.at(0).at(0).value<TFinding>().Rule, "caption-missing");
    // Ctrl+Enter repairs; it does not also go to the cell.
    EXPECT_EQ(goes.count(), 0);

    // With the repaired finding gone, the one in its place is current.
    form.ShowFindings({findings[1]});
    EXPECT_EQ(form.lvFindings->currentItem()->text(3), QStringLiteral("scope-on-td"));
}

// A long message is read whole: its row is as high as its lines at the message column's width,
// also after the column was made narrower.
TEST(CheckForm, LongMessagesAreNeverCutOff) {
    TCheckForm form;
    const std::string message =
        "見出しセルに scope がありません。列の見出しなら scope=col、行の見出しなら scope=row "
        "を「選択セル」の scope で付けてください。";
    form.ShowFindings({{TSeverity::svWarning, 1, 2, message, "missing-scope"},
                       {TSeverity::svInfo, 0, 1, "短い", "caption-missing"}});
    form.resize(820, 320);
    form.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&form));
    // The row must be as high as the message wrapped at the message column's width, checked at the
    // wide window and again after narrowing it.
    for (const int width : {820, 560}) {
        SCOPED_TRACE(width);
        form.resize(width, 320);
        QApplication::processEvents();
        QApplication::processEvents();
        const QTreeWidgetItem* item = form.lvFindings->topLevelItem(0);
        const int column = form.lvFindings->header()->sectionSize(2);
        const QRect needed = form.lvFindings->fontMetrics().boundingRect(
            QRect(0, 0, column - 8, 1 << 20), Qt::TextWordWrap, item->text(2));
        EXPECT_GE(form.lvFindings->visualItemRect(item).height(), needed.height());
    }
}
