#include <gtest/gtest.h>

#include <QAction>
#include <QCheckBox>
#include <QLabel>
#include <QPushButton>
#include <QApplication>
#include <QClipboard>
#include <QMenu>
#include <QMenuBar>
#include <QMimeData>
#include <QPlainTextEdit>
#include <QRadioButton>
#include <QStatusBar>
#include <filesystem>
#include <fstream>

#include "TableTestSupport.h"
#include "CellProperties.h"
#include "ClipLoadForm.h"
#include "QuoteNotice.h"
#include "TestEnv.h"
#include "WindowFixture.h"
#include "Screenshot.h"

// Tables come in from the clipboard as HTML, and new data goes into a finished layout.

namespace {

void PutOnClipboard(const QString& text, const QString& html) {
    auto* data = new QMimeData;
    data->setText(text);
    if (!html.isNull()) {
        data->setHtml(html);
    }
    QApplication::clipboard()->setMimeData(data);
}

// A table as a browser puts it on the clipboard, with its plain-text twin.
const QString kWebTable = QStringLiteral(
    "<html><body><!--StartFragment--><table><thead><tr><th colspan=\"2\">都市</th></tr></thead>"
    "<tbody><tr><td><a href=\"tokyo.html\">東京</a></td><td>1400</td></tr></tbody></table>"
    "<!--EndFragment--></body></html>");
const QString kWebText = QStringLiteral("都市\n東京\t1400");

struct ClipboardFixture : TWindowFixture {
    // Opens the dialog through action, lets inDialog look at it and change it, then accepts.
    void RunAccepted(QAction* action, const std::function<void(TClipLoadForm&)>& inDialog) {
        questions.OnDialog = [&](QDialog& dialog) {
            inDialog(static_cast<TClipLoadForm&>(dialog));
            return int(QDialog::Accepted);
        };
        action->trigger();
    }
};

}  // namespace

TEST_F(ClipboardFixture, HtmlKindIsOfferedAndChosenOnlyWhenTheClipboardHasATable) {
    struct OfferCase {
        const char* name;
        QString html;  // null: the clipboard has no HTML
        bool offered;
        bool chosen;
    };
    const OfferCase cases[] = {
        {"Table", kWebTable, true, true},
        {"HtmlWithoutATable", QStringLiteral("<p>a <b>b</b></p>"), true, false},
        {"TextOnly", QString(), false, false},
    };
    TClipLoadForm& dialog = *form.ClipLoadForm;
    for (const OfferCase& c : cases) {
        SCOPED_TRACE(c.name);
        dialog.rbSpace->setChecked(true);  // the user's last split kind
        PutOnClipboard(kWebText, c.html);
        dialog.Button3Click();
        EXPECT_EQ(dialog.rbHtml->isEnabled(), c.offered);
        EXPECT_EQ(dialog.HtmlChosen(), c.chosen);
        EXPECT_EQ(dialog.rbSpace->isChecked(), !c.chosen);
        EXPECT_EQ(dialog.mmData->toPlainText(), c.chosen ? c.html : kWebText);
    }
    // A clipboard without HTML brings back the split kind chosen last, not the HTML kind.
    PutOnClipboard(kWebText, kWebTable);
    dialog.Button3Click();
    PutOnClipboard(QStringLiteral("a b"), QString());
    dialog.Button3Click();
    EXPECT_TRUE(dialog.rbSpace->isChecked());
    EXPECT_EQ(dialog.mmData->toPlainText(), QStringLiteral("a b"));
}

TEST_F(ClipboardFixture, AWebTableComesInWithItsMarkup) {
    PutOnClipboard(kWebText, kWebTable);
    RunAccepted(form.C1, [](TClipLoadForm&) {});
    EXPECT_EQ(AllRowTexts(Doc()), (std::vector<std::string>{"都市|→", "東京|1400"}));
    EXPECT_EQ(Doc().Grid().Cells(0, 1), "thead");
    EXPECT_TRUE(FindCell(Doc(), 1, 1)->Th);
    EXPECT_EQ(FindCell(Doc(), 1, 2)->Href(), "tokyo.html");
    EXPECT_TRUE(errors.messages.isEmpty()) << errors.messages.join('\n').toStdString();
}

// Office programs declare their own code page in the copied HTML, which the clipboard has
// already turned into text: applying it again would garble every Japanese character.
TEST_F(ClipboardFixture, ACharsetTheHtmlDeclaresIsNotAppliedAgain) {
    PutOnClipboard(QStringLiteral("東京"),
                   QStringLiteral("<html><head><meta http-equiv=Content-Type "
                                  "content=\"text/html; charset=shift_jis\"></head><body>"
                                  "<table><tr><td>東京</td></tr></table></body></html>"));
    RunAccepted(form.C1, [](TClipLoadForm&) {});
    EXPECT_EQ(Doc().Grid().Cells(1, 1), "東京");
}

TEST_F(ClipboardFixture, WhatTheTableCannotHoldIsToldInOneMessage) {
    PutOnClipboard(QStringLiteral("a"),
                   QStringLiteral("<table><tr><td>a</td><td><table><tr><td>x</td></tr></table>"
                                  "</td></tr></table>"));
    RunAccepted(form.C1, [](TClipLoadForm&) {});
    EXPECT_EQ(Doc().Grid().Cells(1, 1), "a");
    ASSERT_EQ(errors.messages.size(), 1);
    EXPECT_TRUE(errors.messages.front().contains(QStringLiteral("表 1、1 行、2 列")))
        << errors.messages.front().toStdString();
}

// A range copied from a spreadsheet whose corner cell is empty keeps its columns.
TEST_F(ClipboardFixture, ARangeWithAnEmptyCornerKeepsItsColumns) {
    PutOnClipboard(QStringLiteral("\t2023年\t2024年\n東京\t120\t140\n"), QString());
    RunAccepted(form.C1, [](TClipLoadForm& dialog) { dialog.rbTab->setChecked(true); });
    EXPECT_EQ(AllRowTexts(Doc()), (std::vector<std::string>{"|2023年|2024年", "東京|120|140"}));
}

// CSV as spreadsheets write it: the classic reading keeps it as the program always read it and
// says once that the standard reading differs; the bar's button reads it again that way as one
// step, and undo brings the classic table back.
TEST_F(ClipboardFixture, TheStandardReadingIsOfferedWhenItDiffers) {
    const auto path = TestRoot() / "addresses.csv";
    std::ofstream(path, std::ios::binary)
        << "名前,住所,メモ\r\n伊藤,\"東京都\r\n中央区\",\"say \"\"hi\"\"\"\r\n";
    form.OpenTableFile(QString::fromStdString(path.string()));
    EXPECT_EQ(AllRowTexts(Doc()), (std::vector<std::string>{"名前|住所|メモ", "伊藤|東京都|",
                                                            "中央区\"|say \"hi\"\"\"|"}));
    EXPECT_TRUE(form.statusBar()->currentMessage().contains(QStringLiteral("RFC 4180")));
    ASSERT_TRUE(form.QuoteNotice->isVisibleTo(&form));
    EXPECT_FALSE(form.QuoteNotice->btnReread->accessibleName().isEmpty());
    form.QuoteNotice->btnReread->click();
    EXPECT_EQ(AllRowTexts(Doc()),
              (std::vector<std::string>{"名前|住所|メモ", "伊藤|東京都\n中央区|say \"hi\""}));
    EXPECT_FALSE(form.QuoteNotice->isVisibleTo(&form));
    // The step is named after the button that took it.
    EXPECT_EQ(form.actUndo->text(), QStringLiteral("元に戻す(&U): 標準の読み方で読み直す"));
    form.actUndo->trigger();
    EXPECT_EQ(Doc().Grid().Cells(2, 3), "say \"hi\"\"\"");
    EXPECT_TRUE(errors.messages.isEmpty()) << errors.messages.join('\n').toStdString();

    // Chosen in the dialog, the standard reading comes at once and nothing is offered.
    PutOnClipboard(QStringLiteral("a,\"b\"\"c\"\n"), QString());
    RunAccepted(form.C1, [](TClipLoadForm& dialog) {
        dialog.rbComma->setChecked(true);
        EXPECT_TRUE(dialog.cbStandardQuotes->isEnabled());
        dialog.cbStandardQuotes->setChecked(true);
    });
    EXPECT_EQ(AllRowTexts(Doc()), (std::vector<std::string>{"a|b\"c"}));
    EXPECT_FALSE(form.QuoteNotice->isVisibleTo(&form));
}

// A range copied from a spreadsheet comes with an HTML flavour and is quoted the standard way:
// the dialog starts with that reading, as it does for text that only makes sense read so. Plain
// text with nothing to tell keeps the preference. The dialog can be made larger to read it.
TEST_F(ClipboardFixture, SpreadsheetTextStartsWithTheStandardReading) {
    struct Case {
        const char* Name;
        QString Text;
        QString Html;
        bool Standard;
    };
    const Case cases[] = {
        {"a spreadsheet range (HTML flavour)", QStringLiteral("名前\t\"一\n二\"\n"),
         QStringLiteral("<html><body><p>x</p></body></html>"), true},
        {"a cell of two lines, no HTML", QStringLiteral("名前\t\"一\n二\"\n"), QString(), true},
        {"a doubled quote", QStringLiteral("a,\"b\"\"c\"\n"), QString(), true},
        {"plain text", QStringLiteral("a\tb\nc\td\n"), QString(), false},
        {"a quote inside a field", QStringLiteral("5\" disk\tx\n"), QString(), false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        PutOnClipboard(c.Text, c.Html);
        bool standard = false;
        QSize opening;
        RunAccepted(form.C1, [&](TClipLoadForm& dialog) {
            standard = dialog.cbStandardQuotes->isChecked();
            dialog.show();
            QApplication::processEvents();
            opening = dialog.size();
            const int memo = dialog.mmData->height();
            dialog.resize(opening + QSize(200, 200));
            QApplication::processEvents();
            EXPECT_EQ(dialog.size(), opening + QSize(200, 200));
            EXPECT_EQ(dialog.mmData->height(), memo + 200);
            dialog.hide();
            dialog.rbTab->setChecked(true);
        });
        EXPECT_EQ(standard, c.Standard);
    }
    // The two-line cell came in whole.
    PutOnClipboard(QStringLiteral("名前\t\"一\n二\"\n"), QString());
    RunAccepted(form.C1, [](TClipLoadForm& dialog) { dialog.rbTab->setChecked(true); });
    EXPECT_EQ(AllRowTexts(Doc()), (std::vector<std::string>{"名前|一\n二"}));
}

TEST_F(ClipboardFixture, EditsSurviveSwitchingBetweenHtmlAndText) {
    PutOnClipboard(kWebText, kWebTable);
    RunAccepted(form.C1, [](TClipLoadForm& dialog) {
        dialog.mmData->setPlainText(QStringLiteral("<table><tr><td>edited</td></tr></table>"));
        dialog.rbTab->setChecked(true);
        EXPECT_EQ(dialog.mmData->toPlainText(), kWebText);
        dialog.mmData->setPlainText(QStringLiteral("x\ty"));
        dialog.rbHtml->setChecked(true);
        EXPECT_EQ(dialog.mmData->toPlainText(),
                  QStringLiteral("<table><tr><td>edited</td></tr></table>"));
        dialog.rbTab->setChecked(true);
    });
    EXPECT_EQ(AllRowTexts(Doc()), (std::vector<std::string>{"x|y"}));
}

namespace {

// A finished layout: a thead row of th cells over two rows, the first cell linked, and the
// last row's two cells merged.
struct PourWindowFixture : ClipboardFixture {
    PourWindowFixture() {
        Load({"品目,数", "ペン,10", "合計,"});
        Doc().ApplyTheadRule(1, 1, true);
        Doc().ApplyRowKind(1, 1, TRowKind::rkThead);
        Doc().SetCellsHref({1, 2, 1, 2}, "pen.html");
        Doc().MergeCells({1, 3, 2, 3});
    }
    void ExpectMarkingsKept() {
        EXPECT_TRUE(FindCell(Doc(), 2, 1)->Th);
        EXPECT_EQ(Doc().Grid().Cells(0, 1), "thead");
        EXPECT_EQ(FindCell(Doc(), 1, 2)->Href(), "pen.html");
        EXPECT_EQ(FindCell(Doc(), 2, 3)->Cover, TCellCover::ccLeft);
    }
};

QMenu* SubMenu(const QMenu* menu, const QString& text) {
    for (const QAction* action : menu->actions()) {
        if (action->text() == text) {
            return action->menu();
        }
    }
    return nullptr;
}

}  // namespace

TEST_F(PourWindowFixture, DataOnlyItemsStandUnderLoading) {
    const QMenu* file = form.menuBar()->actions().front()->menu();
    const QMenu* load = SubMenu(file, QStringLiteral("読み込み(&L)"));
    ASSERT_NE(load, nullptr);
    const QMenu* pour = SubMenu(load, QStringLiteral("データだけを読み込む(&D)"));
    ASSERT_NE(pour, nullptr);
    EXPECT_EQ(load->actions().front(), form.C1);
    EXPECT_EQ(pour->actions(), (QList<QAction*>{form.actPourFile, form.actPourClipboard}));
}

TEST_F(PourWindowFixture, ClipboardDataGoesIntoTheLayoutByEveryKind) {
    struct ClipCase {
        const char* name;
        QString text;
        QString html;
        QRadioButton* TClipLoadForm::*kind;
    };
    const ClipCase cases[] = {
        {"Tab", QStringLiteral("品目\t数\nインク\t12\n合計"), QString(), &TClipLoadForm::rbTab},
        {"Comma", QStringLiteral("品目,数\nインク,12\n合計"), QString(), &TClipLoadForm::rbComma},
        {"Html", QStringLiteral("ignored"),
         QStringLiteral("<table><tr><th>品目<th>数<tr><td>インク<td>12<tr><td colspan=2>合計"
                        "</table>"),
         &TClipLoadForm::rbHtml},
    };
    const TTableContent layout = Doc().Content();
    for (const ClipCase& c : cases) {
        SCOPED_TRACE(c.name);
        Doc().LoadContent(layout);
        PutOnClipboard(c.text, c.html);
        RunAccepted(form.actPourClipboard, [&](TClipLoadForm& dialog) {
            EXPECT_EQ(dialog.windowTitle(),
                      QStringLiteral("クリップボードからデータだけを読み込む"));
            (dialog.*c.kind)->setChecked(true);
        });
        EXPECT_EQ(AllRowTexts(Doc()), (std::vector<std::string>{"品目|数", "インク|12", "合計|→"}));
        ExpectMarkingsKept();
    }
    EXPECT_TRUE(errors.messages.isEmpty()) << errors.messages.join('\n').toStdString();
    questions.OnDialog = [](QDialog& dialog) {
        EXPECT_EQ(dialog.windowTitle(), QStringLiteral("クリップボードからの読み込み"));
        return int(QDialog::Rejected);
    };
    form.C1->trigger();
}

TEST_F(PourWindowFixture, CsvFileDataGoesInAndCoveredTextsAreToldOnce) {
    const auto path = TestRoot() / "april.csv";
    std::ofstream(path, std::ios::binary) << "品目,数\nインク,12\n合計,24\nのり,3\n";
    questions.OnOpenFileName = [&] { return QString::fromStdString(path.string()); };
    form.actPourFile->trigger();
    EXPECT_EQ(AllRowTexts(Doc()),
              (std::vector<std::string>{"品目|数", "インク|12", "合計|→", "のり|3"}));
    ExpectMarkingsKept();
    ASSERT_EQ(errors.messages.size(), 1);
    EXPECT_TRUE(errors.messages.front().contains(QStringLiteral("3 行、2 列: 「24」")));
    EXPECT_TRUE(errors.messages.front().contains(QString::fromStdString(path.string())));

    // Another extension is ignored as the open command ignores it, with a word in the status bar.
    const auto text = TestRoot() / "april.txt";
    std::ofstream(text) << "x\n";
    questions.OnOpenFileName = [&] { return QString::fromStdString(text.string()); };
    form.actPourFile->trigger();
    EXPECT_EQ(Doc().Grid().Cells(1, 2), "インク");
    EXPECT_TRUE(form.statusBar()->currentMessage().contains(QStringLiteral("april.txt")));
}

// With QUILLET_SCREENSHOT_DIR set, leaves pictures of the window after a web table came in
// and after new data went into it.
TEST_F(PourWindowFixture, Screenshots) {
    const char* folder = std::getenv("QUILLET_SCREENSHOT_DIR");
    if (!folder) {
        GTEST_SKIP() << "QUILLET_SCREENSHOT_DIR not set";
    }
    form.resize(800, 500);
    form.show();
    PutOnClipboard(kWebText, QStringLiteral("<!--StartFragment--><table><caption>人口</caption>"
                                            "<thead><tr><th>都市</th><th colspan=\"2\">人口</th>"
                                            "</tr></thead><tbody><tr><th><a href=\"t.html\">東京"
                                            "</a></th><td>1400</td><td><em>万</em></td></tr>"
                                            "<tr><th>大阪</th><td>880</td><td>万</td></tr>"
                                            "</tbody></table><!--EndFragment-->"));
    questions.OnDialog = [&](QDialog& dialog) {
        dialog.show();
        SaveScreenshot(dialog, QString::fromUtf8(folder), QStringLiteral("clipboard-html.png"));
        dialog.hide();
        return int(QDialog::Accepted);
    };
    form.C1->trigger();
    Doc().ViewState().SetCurrent(1, 3);
    emit form.gTable->Click();
    QApplication::processEvents();
    SaveScreenshot(form, QString::fromUtf8(folder), QStringLiteral("pasted-web-table.png"));
    PutOnClipboard(
        QStringLiteral("人口 (2027)\n都市\t人口\n東京\t1410\t万\n大阪\t870\t万\n名古屋\t230\t万"),
        QString());
    RunAccepted(form.actPourClipboard,
                [](TClipLoadForm& dialog) { dialog.rbTab->setChecked(true); });
    QApplication::processEvents();
    SaveScreenshot(form, QString::fromUtf8(folder), QStringLiteral("poured-data.png"));
}
