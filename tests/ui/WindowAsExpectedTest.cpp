#include <gtest/gtest.h>

#include <QAccessible>
#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QFileInfo>
#include <QLayout>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSignalSpy>
#include <QStatusBar>
#include <QComboBox>
#include <QAbstractItemView>
#include <QFontMetrics>
#include <QTest>
#include <QTextBrowser>
#include <QTimer>
#include <QUrl>
#include <filesystem>
#include <fstream>
#include <functional>

#include "AttributeForm.h"
#include "AttributeListEditor.h"
#include "DesktopOpener.h"
#include "CellProperties.h"
#include "CheckList.h"
#include "ClipLoadForm.h"
#include "DeleteAttributeForm.h"
#include "ErrorBox.h"
#include "MainForm.h"
#include "OutputForm.h"
#include "PreferenceForm.h"
#include "PreviewDock.h"
#include "RowRoles.h"
#include "SelectedCellsPage.h"
#include "SelectedRowPage.h"
#include "StrColGrid.h"
#include "TestEnv.h"
#include "WindowFixture.h"

// What users of a desktop program expect of the window beyond its specified commands: dialogs
// that start where typing belongs, an output window that never shows another table, and
// outcomes that say what happened.

namespace {

struct ErrorRecorder {
    QStringList messages;
    ErrorRecorder() {
        TErrorBox::SetPresenter(
            [this](QWidget*, const QString& message) { messages.push_back(message); });
    }
    ~ErrorRecorder() { TErrorBox::SetPresenter({}); }
};

struct ExpectFixture : TWindowFixture {};

QString SelectedText(QWidget* field) {
    if (auto* line = qobject_cast<QLineEdit*>(field)) {
        return line->selectedText();
    }
    if (auto* memo = qobject_cast<QPlainTextEdit*>(field)) {
        return memo->textCursor().selectedText();
    }
    return {};
}

QString FieldText(QWidget* field) {
    if (auto* line = qobject_cast<QLineEdit*>(field)) {
        return line->text();
    }
    if (auto* memo = qobject_cast<QPlainTextEdit*>(field)) {
        return memo->toPlainText();
    }
    return {};
}

}  // namespace

// A reused dialog opens in its first field with the text selected: typing "class", Alt+V, "num"
// into the attribute dialog gives class="num", never a name typed onto the last one; the
// clipboard dialog opens on its text with nothing selected, so Enter never replaces the pasted
// table with a line break.
TEST_F(ExpectFixture, ReusedDialogsOpenInTheFirstFieldWithItsTextSelected) {
    Load({"a,b"});
    Doc().StoreCellAttributes({1, 1, 1, 1}, 1, 1, {"id=x"});
    Select(1, 1, 2, 1);
    QApplication::clipboard()->setText(QStringLiteral("a\tb"));
    struct DialogCase {
        const char* name;
        std::function<void()> open;
        std::function<QWidget*(QDialog&)> field;
        QString text;  // what the field holds on the second opening, when it has a text
        // A field to be read before it is changed opens with nothing selected.
        bool selected = true;
    };
    const DialogCase cases[] = {
        {"SetAttribute", [&] { form.tbsSelectedCells->btnSetAttribute->click(); },
         [](QDialog& d) { return static_cast<TAttributeForm&>(d).leName; }, QStringLiteral("id")},
        {"DeleteAttribute", [&] { form.tbsSelectedCells->btnDeleteAttribute->click(); },
         [](QDialog& d) -> QWidget* {
             return static_cast<TDeleteAttributeForm&>(d).clbAttributes->Entry(0);
         },
         QString()},
        {"Clipboard", [&] { form.C1->trigger(); },
         [](QDialog& d) { return static_cast<TClipLoadForm&>(d).mmData; }, QStringLiteral("a\tb"),
         false},
        {"Preferences", [&] { form.O2->trigger(); },
         [](QDialog& d) { return static_cast<TPreferenceForm&>(d).edtIndentWidth; }, QString()},
    };
    for (const DialogCase& c : cases) {
        SCOPED_TRACE(c.name);
        for (int opening = 0; opening < 2; ++opening) {
            SCOPED_TRACE(opening);
            questions.OnDialog = [&](QDialog& dialog) {
                dialog.show();
                QWidget* field = c.field(dialog);
                EXPECT_EQ(dialog.focusWidget(), field);
                EXPECT_EQ(SelectedText(field), c.selected ? FieldText(field) : QString());
                if (opening == 1 && !c.text.isNull()) {
                    EXPECT_EQ(FieldText(field), c.text);
                }
                // The user leaves the dialog in another control, and types into it.
                auto* other = qobject_cast<QLineEdit*>(dialog.findChildren<QLineEdit*>().value(1));
                if (other) {
                    other->setFocus();
                } else {
                    dialog.findChildren<QPushButton*>().back()->setFocus();
                }
                if (auto* line = qobject_cast<QLineEdit*>(field); line && opening == 0) {
                    line->setText(c.text);
                }
                dialog.hide();
                return int(QDialog::Rejected);
            };
            c.open();
        }
    }
    EXPECT_TRUE(errors.messages.isEmpty());
}

// The output window kept the previous table's markup after a load, so すべてコピー copied
// another table; and it copied LF line ends where クリップボードへ puts CR LF.
TEST_F(ExpectFixture, OutputWindowFollowsTheTableAndBothCopiesAgree) {
    Load({"first,1"});
    form.Show1->trigger();
    const auto shown = [&] {
        QApplication::processEvents();
        return form.OutputForm->mmSource->toPlainText();
    };
    ASSERT_TRUE(shown().contains("first"));

    Load({"second,2"});
    EXPECT_TRUE(shown().contains("second"));
    EXPECT_FALSE(shown().contains("first"));
    Doc().SetCellText(1, 1, "third");
    EXPECT_TRUE(shown().contains("<td>third</td>"));
    Doc().MergeCells({1, 1, 2, 1});
    EXPECT_TRUE(shown().contains("colspan=\"2\""));

    form.OutputForm->btnCopyAll->click();
    const QString copied = QApplication::clipboard()->text();
    form.N6->trigger();
    EXPECT_EQ(copied, QApplication::clipboard()->text());
    EXPECT_TRUE(copied.contains(QStringLiteral("\r\n")));

    form.OutputForm->btnClose->click();  // a closed window is refilled when shown again
    Load({"fourth"});
    form.Show1->trigger();
    EXPECT_TRUE(shown().contains("fourth"));
    EXPECT_TRUE(errors.messages.isEmpty());
}

// Opening what is not a file, saving, a manual no program could show and a bad name
// in a build all passed without a word about what happened.
TEST_F(ExpectFixture, OutcomesAreReported) {
    const QString folder = QString::fromStdString(TestRoot().string());
    questions.OnOpenFileName = [&] { return folder; };
    form.actOpen->trigger();
    ASSERT_EQ(errors.messages.size(), 1);
    EXPECT_TRUE(errors.messages.front().contains(folder)) << errors.messages.front().toStdString();
    errors.messages.clear();

    Load({"a,b"});
    const QString saved = QString::fromStdString((TestRoot() / "saved.html").string());
    questions.OnSaveFileName = [&] { return saved; };
    form.S2->trigger();
    EXPECT_EQ(form.statusBar()->currentMessage(),
              saved + QStringLiteral(" に保存しました（%1 バイト）").arg(QFileInfo(saved).size()));
    EXPECT_GT(QFileInfo(saved).size(), 0);

    QUrl asked;
    questions.OnOpenUrl = [&](const QUrl& url) {
        asked = url;
        return false;
    };
    form.H1->trigger();
    ASSERT_EQ(errors.messages.size(), 1);
    EXPECT_TRUE(errors.messages.front().endsWith(asked.toLocalFile()))
        << errors.messages.front().toStdString();
    EXPECT_TRUE(errors.messages.front().contains(QStringLiteral("マニュアル")));
    errors.messages.clear();

    Doc().StoreCellAttributes({2, 1, 2, 1}, 2, 1, {"bad name=1"});
    form.N6->trigger();
    EXPECT_EQ(
        errors.messages,
        QStringList{QStringLiteral(
            "名前に使えない文字があります（空の名前も使えません）。\n行 1 の属性名「bad name」")});
}

TEST_F(ExpectFixture, StandardShortcutsRunTheirCommandsAndShowInTheMenus) {
    Load({"a,b"});
    questions.OnOpenFileName = [] { return QString(); };
    questions.OnSaveFileName = [] { return QString(); };
    form.show();
    form.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&form));
    QAction* openItem = nullptr;
    for (QAction* item : form.menuBar()->actions().front()->menu()->actions()) {
        if (item->text() == QStringLiteral("ファイルを開く(&O)")) {
            openItem = item;
        }
    }
    ASSERT_NE(openItem, nullptr);
    struct ShortcutCase {
        const char* name;
        QKeySequence keys;
        QAction* action;
    };
    // Quitting comes last: it closes the window the others need.
    const ShortcutCase cases[] = {
        {"Open", QKeySequence(Qt::CTRL | Qt::Key_O), openItem},
        {"Save", QKeySequence(Qt::CTRL | Qt::Key_S), form.actSave},
        {"SaveAs", QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_S), form.S2},
        {"MarkupToClipboard", QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_C), form.N6},
        {"EditMode", QKeySequence(Qt::Key_F2), form.actEditMode},
        {"Quit", QKeySequence(Qt::CTRL | Qt::Key_Q), form.Exit1},
    };
    QApplication::clipboard()->clear();
    for (const ShortcutCase& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(c.action->shortcut(), c.keys);  // a menu item shows its action's shortcut
        QSignalSpy triggered(c.action, &QAction::triggered);
        QTest::keySequence(&form, c.keys);
        EXPECT_EQ(triggered.count(), 1);
    }
    EXPECT_TRUE(QApplication::clipboard()->text().contains("<td>a</td>"));
    EXPECT_TRUE(form.actEditMode->isChecked());
    EXPECT_FALSE(form.isVisible());
    EXPECT_TRUE(errors.messages.isEmpty());
}

// F2 in the cell page's attribute list turned on the grid's edit mode and opened the grid's
// editor; in a list F2 edits the current entry. Elsewhere it stays the edit mode's key.
TEST_F(ExpectFixture, F2EditsTheAttributeEntryInTheList) {
    Load({"a,b"});
    Doc().StoreCellAttributes({1, 1, 1, 1}, 1, 1, {"class=x"});
    emit form.gTable->Click();
    form.show();
    form.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&form));
    TAttributeListEditor& list = *form.tbsSelectedCells->lAttributes;
    list.setFocus();
    list.setCurrentCell(0, 1);
    QTest::keyClick(&list, Qt::Key_F2);
    EXPECT_NE(list.indexWidget(list.currentIndex()), nullptr) << "no editor on the entry";
    EXPECT_FALSE(form.actEditMode->isChecked());
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
    form.gTable->setFocus();
    QTest::keyClick(form.gTable, Qt::Key_F2);
    EXPECT_TRUE(form.actEditMode->isChecked());
    EXPECT_TRUE(errors.messages.isEmpty());
}

// A cell of several lines makes its row tall enough for a band of each line, up to five.
TEST_F(ExpectFixture, RowsOfAnOpenedTableGrowToTheirLines) {
    form.show();
    form.OpenTableFile(QString::fromStdString(WriteTestFile(
        "lines.xhtml", "<table><tr><td>a<br />b</td><td>c</td></tr><tr><td>d</td><td>e</td></tr>"
                       "<tr><td>1<br />2<br />3<br />4<br />5<br />6<br />7</td></tr></table>")));
    EXPECT_EQ(form.gTable->rowHeight(0), 2 * TStrColGrid::DefaultRowHeight);
    EXPECT_EQ(form.gTable->rowHeight(1), TStrColGrid::DefaultRowHeight);
    EXPECT_EQ(form.gTable->rowHeight(2), 5 * TStrColGrid::DefaultRowHeight);
}

// A tab-separated file under a .csv name comes in by its tabs, and the status bar says so.
TEST_F(ExpectFixture, TabSeparatedCsvFileIsReadByItsTabsAndSaidSo) {
    form.OpenTableFile(
        QString::fromStdString(WriteTestFile("sales.csv", "支店\t売上\n東京\t1,234\n")));
    EXPECT_EQ(Doc().Grid().ColCount() - 1, 2);
    EXPECT_EQ(Doc().Grid().Cells(2, 2), "1,234");
    EXPECT_TRUE(form.statusBar()->currentMessage().contains(QStringLiteral("タブ区切り")))
        << form.statusBar()->currentMessage().toStdString();
}

// An opened table shows its texts whole: a column of dates is as wide as a date, a column of
// long texts stops at a limit, a short one keeps the default width. The scope list is read whole
// at the window's default size.
TEST_F(ExpectFixture, OpenedColumnsFitTheirTextsAndTheScopeListIsReadWhole) {
    form.show();
    form.OpenTableFile(QString::fromStdString(
        WriteTestFile("dates.csv", "1990-01-15,x," + std::string(400, 'w') + "\n")));
    const QFontMetrics metrics(form.gTable->font());
    EXPECT_GE(form.gTable->columnWidth(0), metrics.horizontalAdvance(QStringLiteral("1990-01-15")));
    EXPECT_EQ(form.gTable->columnWidth(1), TStrColGrid::DefaultColWidth);
    EXPECT_EQ(form.gTable->columnWidth(2), 320);

    QComboBox& scope = *form.tbsSelectedCells->cbScope;
    QApplication::processEvents();
    EXPECT_GE(scope.width(), scope.sizeHint().width());
    const QFontMetrics listMetrics(scope.view()->font());
    for (int i = 0; i < scope.count(); ++i) {
        EXPECT_GE(scope.view()->minimumWidth(), listMetrics.horizontalAdvance(scope.itemText(i)))
            << scope.itemText(i).toStdString();
    }
}

// F2 opens the cell with the caret after its text, as spreadsheets do: what is typed adds to the
// text.
TEST_F(ExpectFixture, OpenedCellKeepsItsTextAndTheCaretAtItsEnd) {
    Load({"abc,def", "ghi,jkl"});
    form.show();
    form.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&form));
    const auto editor = [this]() -> QLineEdit* {
        for (QLineEdit* candidate : form.gTable->findChildren<QLineEdit*>()) {
            if (candidate->isVisible()) {
                return candidate;
            }
        }
        return nullptr;
    };
    form.gTable->setFocus();
    QTest::keyClick(form.gTable, Qt::Key_F2);
    ASSERT_TRUE(form.actEditMode->isChecked());
    QLineEdit* line = editor();
    ASSERT_NE(line, nullptr);
    EXPECT_FALSE(line->hasSelectedText());
    EXPECT_EQ(line->cursorPosition(), 3);
    QTest::keyClicks(line, "X");
    QTest::keyClick(line, Qt::Key_Return);
    EXPECT_EQ(Doc().Grid().Cells(1, 1), "abcX");
}

// The accessibility interface's Toggle (screen readers, voice control, switch access) changed
// the th and em boxes without a click, so the cells kept their old properties.
TEST_F(ExpectFixture, AccessibilityActionsDoWhatTheMouseDoes) {
    Load({"a,b", "c,d"});
    form.show();
    Select(1, 1, 2, 1);
    TSelectedCellsPage& cells = *form.tbsSelectedCells;
    TSelectedRowPage& rows = *form.TabSheet3;
    const auto both = [&](bool TTableCell::*property) {
        return FindCell(Doc(), 1, 1)->*property && FindCell(Doc(), 2, 1)->*property;
    };
    const auto neither = [&](bool TTableCell::*property) {
        return !(FindCell(Doc(), 1, 1)->*property) && !(FindCell(Doc(), 2, 1)->*property);
    };
    struct BoxCase {
        const char* name;
        QCheckBox* box;
        bool TTableCell::*property;
    };
    const BoxCase boxes[] = {{"th", cells.cbTh, &TTableCell::Th},
                             {"em", cells.cbEm, &TTableCell::Em}};
    for (const BoxCase& c : boxes) {
        SCOPED_TRACE(c.name);
        QAccessibleInterface* control = QAccessible::queryAccessibleInterface(c.box);
        ASSERT_NE(control, nullptr);
        ASSERT_NE(control->actionInterface(), nullptr);
        const QString toggle = QAccessibleActionInterface::toggleAction();
        EXPECT_TRUE(control->actionInterface()->actionNames().contains(toggle));
        control->actionInterface()->doAction(toggle);
        EXPECT_TRUE(c.box->isChecked());
        EXPECT_TRUE(both(c.property));
        control->actionInterface()->doAction(toggle);
        EXPECT_TRUE(neither(c.property));
        // Press is the click, which the button plays back after a moment.
        control->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
        EXPECT_TRUE(QTest::qWaitFor([&] { return both(c.property); }));
        EXPECT_FALSE(neither(c.property));
    }
    EXPECT_EQ(FindCell(Doc(), 1, 2)->Th, false);  // only the selection changes

    QAccessibleInterface* caption = QAccessible::queryAccessibleInterface(rows.rbCaption);
    ASSERT_NE(caption, nullptr);
    caption->actionInterface()->doAction(QAccessibleActionInterface::toggleAction());
    EXPECT_EQ(FindRow(Doc(), 1)->Kind, TRowKind::rkCaption);
    EXPECT_TRUE(errors.messages.isEmpty());
}

// The clipboard dialog kept the size it had for three split kinds after a fourth came: the text
// box's scroll bar lay over the first radio button. A fixed-size dialog smaller than what its
// layout needs draws its controls over each other.
TEST_F(ExpectFixture, FixedSizeDialogsHoldTheirControls) {
    TPreferenceForm preferences;
    const QList<QDialog*> dialogs = {form.ClipLoadForm, &preferences, form.AttributeForm,
                                     form.DeleteAttributeForm};
    for (QDialog* dialog : dialogs) {
        SCOPED_TRACE(dialog->windowTitle().toStdString());
        ASSERT_NE(dialog->layout(), nullptr);
        const QSize needed = dialog->layout()->minimumSize();
        EXPECT_GE(dialog->width(), needed.width());
        EXPECT_GE(dialog->height(), needed.height());
    }
}

// With an opener but no browser, マニュアル says where the manual is: the opener's exit status is
// watched, not only its start.
TEST_F(ExpectFixture, AManualNoViewerCouldShowIsReportedWithItsPlace) {
    const QByteArray path = qgetenv("PATH");
    struct OpenerCase {
        const char* name;
        const char* script;
        int messages;
    };
    const OpenerCase cases[] = {
        {"NoBrowser", "#!/bin/sh\nexit 3\n", 1},
        {"Shown", "#!/bin/sh\nexit 0\n", 0},
    };
    for (const OpenerCase& c : cases) {
        SCOPED_TRACE(c.name);
        const std::filesystem::path bin = TestRoot() / "opener" / c.name;
        std::filesystem::create_directories(bin);
        const std::string opener =
            WriteTestFile("opener/" + std::string(c.name) + "/xdg-open", c.script);
        std::filesystem::permissions(opener, std::filesystem::perms::owner_all);
        qputenv("PATH", QByteArray::fromStdString(bin.string()) + ':' + path);
        TMainForm window;
        window.H1->trigger();
        const auto* watcher = window.findChild<TDesktopOpener*>();
        ASSERT_NE(watcher, nullptr);
        ASSERT_TRUE(QTest::qWaitFor([&] { return !watcher->Watching(); }, 10'000));
        qputenv("PATH", path);
        ASSERT_EQ(errors.messages.size(), c.messages);
        if (c.messages > 0) {
            EXPECT_TRUE(
                errors.messages.front().contains(QStringLiteral("マニュアルはここにあります")));
            EXPECT_TRUE(errors.messages.front().endsWith(QStringLiteral("index.html")))
                << errors.messages.front().toStdString();
        }
        errors.messages.clear();
    }
}

// The preview kept the old preferences after 設定 until the table next changed, while 結果 and
// the check followed at once.
TEST_F(ExpectFixture, ThePreviewFollowsThePreferences) {
    Load({"a,,c"});
    form.show();
    form.actPreview->trigger();
    const auto shown = [&] { return form.PreviewDock->Browser()->toPlainText(); };
    ASSERT_TRUE(QTest::qWaitFor([&] { return shown().contains(QStringLiteral("c")); }));
    ASSERT_FALSE(shown().contains(QStringLiteral("－")));
    questions.OnDialog = [](QDialog& dialog) {
        auto& preferences = dynamic_cast<TPreferenceForm&>(dialog);
        preferences.cbEmptyCellsFilled->setChecked(true);
        preferences.edtEmptyCells->setText(QStringLiteral("－"));
        return int(QDialog::Accepted);
    };
    form.O2->trigger();
    EXPECT_TRUE(QTest::qWaitFor([&] { return shown().contains(QStringLiteral("－")); }))
        << shown().toStdString();
    EXPECT_TRUE(errors.messages.isEmpty());
}

// What a load left out was told in a box titled エラー although the table had been loaded.
TEST_F(ExpectFixture, WhatALoadLeftOutIsANoteNotAnError) {
    const std::string file =
        WriteTestFile("note.html", "<table><tr><td><span>a</span></td></tr></table>");
    TErrorBox::SetPresenter({});
    QString title;
    QMessageBox::Icon icon = QMessageBox::NoIcon;
    QTimer::singleShot(0, [&] {
        if (auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget())) {
            title = box->windowTitle();
            icon = box->icon();
            box->accept();
        }
    });
    form.OpenTableFile(QString::fromStdString(file));
    EXPECT_EQ(title, QStringLiteral("情報"));
    EXPECT_EQ(icon, QMessageBox::Information);
    EXPECT_EQ(Doc().Grid().Cells(1, 1), "a");
}
