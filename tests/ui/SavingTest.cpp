// Saving never destroys and what is saved opens again: the save dialog's question before a file
// is replaced, its types and suggested name, the extension it adds, opening a file by what it
// holds, and a restore that names its table and keeps its file.

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QMessageBox>
#include <QStatusBar>
#include <QTranslator>
#include <functional>

#include "Files.h"
#include "MarkupOutput.h"
#include "OutputFormatMenu.h"
#include "PreferenceForm.h"
#include "QtTranslation.h"
#include "RecentFiles.h"
#include "RecoveryKeeper.h"
#include "TestEnv.h"
#include "RecoveryOffer.h"
#include "WindowFixture.h"

namespace {

QString TestPath(const QString& name) {
    return QDir(QString::fromStdString(TestRoot().string())).filePath(name);
}

QString WriteFile(const QString& name, const std::string& bytes) {
    return QString::fromStdString(WriteTestFile(name.toStdString(), bytes));
}

std::string FileBytes(const QString& path) {
    return ReadFileBytes(path.toStdString());
}

// Answers the next message box with button the moment it is shown, and records its text.
class TBoxAnswer : public QObject {
public:
    TBoxAnswer(QMessageBox::StandardButton button, QString& text) : FButton(button), FText(text) {
        qApp->installEventFilter(this);
    }
    ~TBoxAnswer() override { qApp->removeEventFilter(this); }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        auto* box = qobject_cast<QMessageBox*>(watched);
        if (box && event->type() == QEvent::Show && FText.isNull()) {
            FText = box->text();
            QMetaObject::invokeMethod(box->button(FButton), &QAbstractButton::click,
                                      Qt::QueuedConnection);
        }
        return false;
    }

private:
    QMessageBox::StandardButton FButton;
    QString& FText;
};

struct TSaveFixture : TWindowFixture {
    // What the save dialog was made with, and what the test typed into it.
    QStringList filters;
    QString suggested;
    QString typed;
    QString chosenFilter;
    // The answer to the question before a file is replaced, and the question as asked.
    QMessageBox::StandardButton replace = QMessageBox::No;
    QString question;

    TSaveFixture() {
        questions.OnDialog = [this](QDialog& dialog) {
            auto* files = qobject_cast<QFileDialog*>(&dialog);
            if (!files) {
                return dialog.exec();
            }
            filters = files->nameFilters();
            suggested = files->selectedFiles().value(0);
            if (!chosenFilter.isEmpty()) {
                files->selectNameFilter(chosenFilter);
                emit files->filterSelected(chosenFilter);
            }
            if (!typed.isEmpty()) {
                files->selectFile(typed);
            }
            question = QString();
            const TBoxAnswer answer(replace, question);
            static_cast<QDialog*>(files)->accept();  // the dialog's own OK, its question included
            return files->result();
        };
    }
};

}  // namespace

// The dialog suggests the table's own name with the markup's extension, lists markup files
// first, and asks before it replaces a file: いいえ leaves the user's CSV as it was.
TEST_F(TSaveFixture, TheDialogSuggestsANameAndAsksBeforeReplacing) {
    const std::string csv = "銘柄,終値\nA,1\n";
    const QString source = WriteFile("msft.csv", csv);
    form.OpenTableFile(source);

    typed = source;  // one click on the CSV the table came from
    replace = QMessageBox::No;
    // The question is the dialog's own, in Japanese as the program installs Qt's texts.
    QTranslator* japanese = InstallQtJapanese();
    ASSERT_NE(japanese, nullptr) << "Qt's Japanese texts (qt6-translations-l10n) are missing";
    form.S2->trigger();
    QCoreApplication::removeTranslator(japanese);
    EXPECT_FALSE(question.contains("already exists")) << question.toStdString();
    EXPECT_EQ(filters, (QStringList{QStringLiteral("マークアップ (*.html *.xhtml *.htm)"),
                                    QStringLiteral("すべてのファイル (*)")}));
    EXPECT_EQ(suggested, TestPath("msft.html"));
    EXPECT_TRUE(question.contains("msft.csv")) << question.toStdString();
    EXPECT_EQ(FileBytes(source), csv);
    EXPECT_TRUE(form.SaveFileName().isEmpty());

    typed.clear();  // the suggested name, then over it again with はい
    form.S2->trigger();
    EXPECT_TRUE(question.isEmpty());
    EXPECT_EQ(form.SaveFileName(), TestPath("msft.html"));
    Doc().SetCellText(1, 2, "B");
    replace = QMessageBox::Yes;
    form.S2->trigger();
    EXPECT_FALSE(question.isEmpty());
    EXPECT_NE(FileBytes(TestPath("msft.html")).find("<td>B</td>"), std::string::npos);
    EXPECT_EQ(FileBytes(source), csv);
    EXPECT_TRUE(errors.messages.isEmpty());
}

// A table from no file is 表.html; a name typed without an extension gets the markup's, and
// keeps none when the user asked for any file.
TEST_F(TSaveFixture, ANameWithoutAnExtensionGetsTheChosenTypes) {
    Load({"a,b"});
    typed = TestPath("report");
    form.S2->trigger();
    EXPECT_EQ(QFileInfo(suggested).fileName(), QStringLiteral("表.html"));
    EXPECT_TRUE(QFileInfo::exists(TestPath("report.html")));
    EXPECT_EQ(form.SaveFileName(), TestPath("report.html"));

    chosenFilter = QStringLiteral("すべてのファイル (*)");
    typed = TestPath("plain");
    form.S2->trigger();
    EXPECT_TRUE(QFileInfo::exists(TestPath("plain")));
    EXPECT_FALSE(QFileInfo::exists(TestPath("plain.html")));

    // With XHTML pages chosen, the suggestion follows the preference.
    TOutputPreferences xhtml = form.Preferences();
    xhtml.Document = TMarkupDocument::mdXhtml;
    form.SetPreferences(xhtml);
    EXPECT_EQ(QFileInfo(form.SuggestedSaveName()).fileName(), QStringLiteral("plain.xhtml"));
    EXPECT_TRUE(errors.messages.isEmpty());
}

// A table saved under a name that says nothing opens again with every marking, from the recent
// files too, and goes on being saved there; a CSV without extension is read as CSV.
TEST_F(TSaveFixture, WhatIsSavedOpensAgainWhateverItsName) {
    Load({"表題", "県,人口", "東京,14"});
    Doc().ApplyRowKind(1, 1, TRowKind::rkCaption);
    Doc().ApplyTheadRule(2, 2, true);
    Doc().ApplyRowKind(2, 2, TRowKind::rkThead);
    chosenFilter = QStringLiteral("すべてのファイル (*)");
    typed = TestPath("table");
    form.S2->trigger();
    const std::string saved = FileBytes(TestPath("table"));
    EXPECT_EQ(form.RecentFiles->Files().value(0), TestPath("table"));

    const QString csv = WriteFile("numbers", "1,2\n3,4\n");
    form.OpenTableFile(csv);
    EXPECT_EQ(Doc().Grid().Cells(2, 2), "4");

    emit form.RecentFiles->OpenRequested(TestPath("table"));
    EXPECT_EQ(TMarkupWriter().MarkupBytes(Doc(), form.Preferences()), saved);
    EXPECT_EQ(form.SaveFileName(), TestPath("table"));
    EXPECT_TRUE(errors.messages.isEmpty());
}

// The complete pages are saved as the preference says, titled by the first caption, and read
// back to the same table; the preferences dialog offers the three kinds.
TEST_F(TSaveFixture, PagesAreSavedAsChosenAndReadBack) {
    Load({"人口の表 & 面積", "県,人口", "東京,14"});
    Doc().ApplyRowKind(1, 1, TRowKind::rkCaption);
    const std::string fragment = TMarkupWriter().MarkupBytes(Doc(), form.Preferences());

    TPreferenceForm dialog;
    dialog.Fill(form.Preferences());
    ASSERT_EQ(dialog.cbDocument->count(), 3);
    EXPECT_EQ(dialog.cbDocument->itemText(0), QStringLiteral("断片"));
    EXPECT_EQ(dialog.cbDocument->itemText(1), QStringLiteral("XHTML 文書"));
    EXPECT_EQ(dialog.cbDocument->itemText(2), QStringLiteral("HTML 文書"));
    for (int kind = 0; kind < 3; ++kind) {
        SCOPED_TRACE(kind);
        dialog.cbDocument->setCurrentIndex(kind);
        form.SetPreferences(dialog.Apply(form.Preferences()));
        const QString path = TestPath(QStringLiteral("page%1.html").arg(kind));
        form.SaveTo(path);
        const std::string bytes = FileBytes(path);
        const bool page = kind != 0;
        EXPECT_EQ(bytes.find("<title>人口の表 &amp; 面積</title>") != std::string::npos, page);
        EXPECT_EQ(bytes.ends_with("</html>\n"), page);
        EXPECT_NE(bytes.find(fragment), std::string::npos);

        form.OpenTableFile(path);
        EXPECT_EQ(TMarkupWriter().MarkupBytes(Doc(), form.Preferences()), fragment);
        // Exactly what saving writes: 上書き保存 goes on writing there.
        EXPECT_EQ(form.SaveFileName(), path);
    }
    EXPECT_TRUE(errors.messages.isEmpty());
}

// The offer to restore names the table (its file, its last change, its size, its first texts),
// and the restored table is saved where it was saved before.
TEST_F(TSaveFixture, RestoreSaysWhatItRestoresAndKeepsItsFile) {
    const QString source = WriteFile("prices.csv", "銘柄,終値\nトヨタ,2500\n");
    form.OpenTableFile(source);
    const QString target = TestPath("prices.html");
    typed = target;
    form.S2->trigger();
    ASSERT_EQ(form.SaveFileName(), target);
    Doc().SetCellText(2, 2, "2600");
    form.Recovery().WriteNow();
    const QString orphan = TRecoveryKeeper::Folder() + QStringLiteral("/recovery-4194306.xhtml");
    QFile::remove(orphan);
    ASSERT_TRUE(QFile::copy(form.Recovery().FilePath(), orphan));

    QString described;
    QString offered;
    questions.OnAskToRecover = [&](const QString& path, bool) {
        offered = path;
        described = TRecoveryOffer::Describe(path);
        return TRecoveryAnswer::raRestore;
    };
    TMainForm restored({}, &questions);
    questions.OnAskToRecover = {};
    const QStringList lines = described.split('\n');
    EXPECT_EQ(lines.value(0), QStringLiteral("元の表: ") + QDir::toNativeSeparators(target));
    EXPECT_TRUE(lines.value(1).startsWith(QStringLiteral("最後の変更: 20")));
    EXPECT_EQ(lines.value(2), QStringLiteral("大きさ: 2 行 × 2 列"));
    EXPECT_EQ(lines.value(3), QStringLiteral("最初の文字列: 「銘柄」 「終値」 「トヨタ」"));
    EXPECT_EQ(lines.value(4), QStringLiteral("復元用の控え: ") + QDir::toNativeSeparators(offered));

    EXPECT_EQ(restored.Document().Grid().Cells(2, 2), "2600");
    EXPECT_TRUE(restored.isWindowModified());
    EXPECT_EQ(restored.SaveFileName(), target);
    restored.actSave->trigger();  // no name asked: it has one
    EXPECT_NE(FileBytes(target).find("2600"), std::string::npos);
    EXPECT_FALSE(restored.isWindowModified());
    EXPECT_TRUE(errors.messages.isEmpty());
}

// A table from the clipboard, or one whose file went away, is named as such and asks for a name.
TEST_F(TSaveFixture, ARestoredTableWithoutAFileAsksForOne) {
    const QString gone = TestPath("gone.html");
    Load({"a,b"});
    form.SaveTo(gone);
    Doc().SetCellText(1, 1, "c");
    form.Recovery().WriteNow();
    const QString orphan = TRecoveryKeeper::Folder() + QStringLiteral("/recovery-4194306.xhtml");
    QFile::remove(orphan);
    ASSERT_TRUE(QFile::copy(form.Recovery().FilePath(), orphan));
    ASSERT_TRUE(QFile::remove(gone));

    questions.OnAskToRecover = [](const QString&, bool) { return TRecoveryAnswer::raRestore; };
    TMainForm restored({}, &questions);
    questions.OnAskToRecover = {};
    EXPECT_EQ(restored.Document().Grid().Cells(1, 1), "c");
    EXPECT_TRUE(restored.SaveFileName().isEmpty());
    restored.Recovery().Remove();

    // Written without an origin (by an earlier version): a new table.
    TTableDocument table;
    table.LoadTableText({"x"}, TDelimiterKind::dkComma);
    const QString old = WriteFile("old-recovery.xhtml",
                                  TMarkupWriter().MarkupBytes(table, TOutputPreferences()));
    EXPECT_TRUE(TRecoveryOffer::Describe(old).startsWith(QStringLiteral("元の表: 新しい表\n")));
}

// Two windows on one file: the second one's save is not lost silently. 上書き保存 asks when the
// file changed on disk since this window read or wrote it, and each answer does what it says.
TEST_F(TSaveFixture, SavingOverAFileChangedOnDiskAsksFirst) {
    const QString shared = TestPath("shared.html");
    Load({"a,b"});
    form.SaveTo(shared);
    TScriptedQuestions otherQuestions;
    TMainForm other({}, &otherQuestions);
    other.OpenTableFile(shared);
    ASSERT_EQ(other.SaveFileName(), shared);
    other.Document().SetCellText(1, 1, "other's");
    other.actSave->trigger();
    const std::string others = FileBytes(shared);

    QStringList asked;
    TChangedFileAnswer answer = TChangedFileAnswer::caCancel;
    questions.OnAskAboutChangedFile = [&](const QString& fileName) {
        asked << fileName;
        return answer;
    };
    Doc().SetCellText(1, 1, "mine");
    form.actSave->trigger();  // キャンセル: nothing written, the change stays
    EXPECT_EQ(asked, QStringList{shared});
    EXPECT_EQ(FileBytes(shared), others);
    EXPECT_TRUE(form.isWindowModified());

    answer = TChangedFileAnswer::caSaveAs;
    chosenFilter.clear();
    typed = TestPath("mine.html");
    form.actSave->trigger();
    EXPECT_EQ(FileBytes(shared), others);
    EXPECT_NE(FileBytes(TestPath("mine.html")).find("mine"), std::string::npos);
    EXPECT_EQ(form.SaveFileName(), TestPath("mine.html"));

    // Unchanged since this window saved it: no question.
    asked.clear();
    Doc().SetCellText(2, 1, "again");
    form.actSave->trigger();
    EXPECT_TRUE(asked.isEmpty());

    // 上書き: written over the other window's save.
    form.SaveTo(shared);
    otherQuestions.OnAskAboutChangedFile = [](const QString&) {
        return TChangedFileAnswer::caOverwrite;
    };
    other.Document().SetCellText(2, 1, "theirs");
    other.actSave->trigger();
    answer = TChangedFileAnswer::caOverwrite;
    Doc().SetCellText(2, 1, "ours");
    form.actSave->trigger();
    EXPECT_EQ(asked.size(), 1);
    EXPECT_NE(FileBytes(shared).find("ours"), std::string::npos);
    EXPECT_FALSE(form.isWindowModified());
    EXPECT_TRUE(errors.messages.isEmpty());
}

// 出力 ▸ 形式 gives the clipboard and ファイルに保存 the chosen format, says in the status bar
// what a format made of spans, and keeps the table's own file and unsaved state: a Markdown
// file cannot hold the table.
TEST_F(TSaveFixture, OtherFormatsAreWrittenOutAndSaid) {
    Load({"a|b,c", "d,e"});
    form.FormatMenu().FormatAction(TExportFormat::efMarkdown)->trigger();
    EXPECT_EQ(form.Preferences().Format, TExportFormat::efMarkdown);

    form.N6->trigger();
    EXPECT_EQ(QApplication::clipboard()->text(),
              QStringLiteral("|  |  |\n| --- | --- |\n| a\\|b | c |\n| d | e |\n"));

    Doc().MergeCells({1, 1, 1, 2});
    form.FormatMenu().MarkdownFillAction()->trigger();
    form.N6->trigger();
    EXPECT_TRUE(form.statusBar()->currentMessage().contains(QStringLiteral("繰り返しました")))
        << form.statusBar()->currentMessage().toStdString();

    form.FormatMenu().FormatAction(TExportFormat::efCsv)->trigger();
    form.FormatMenu().CsvBomAction()->trigger();
    typed = TestPath("表.csv");
    form.S2->trigger();
    EXPECT_EQ(QFileInfo(suggested).fileName(), QStringLiteral("表.csv"));
    EXPECT_EQ(filters.value(0), QStringLiteral("CSV (*.csv)"));
    EXPECT_EQ(FileBytes(TestPath("表.csv")), "\xEF\xBB\xBF" "a|b,c\r\n,e\r\n");
    EXPECT_TRUE(form.statusBar()->currentMessage().contains(QStringLiteral("書き出しました")));
    EXPECT_TRUE(form.SaveFileName().isEmpty());
    EXPECT_TRUE(errors.messages.isEmpty());

    // The choices are stored with the other output preferences.
    TMainForm again{{}, &questions};
    EXPECT_EQ(again.Preferences().Format, TExportFormat::efCsv);
    EXPECT_TRUE(again.Preferences().Export.CsvBom);
    EXPECT_EQ(again.Preferences().Export.MarkdownSpans, TMarkdownSpans::msFill);
}
