/*
 * Answers the window's questions with modal Qt boxes and dialogs over the window. Every box is run
 * through RunDialog; only the open-file question uses the static file dialog. Each method builds
 * its box, relabels the buttons in Japanese, sets the default and Escape buttons, and maps the
 * clicked button back to one of the answer enums. Closing a box any other way ends in the cautious
 * answer (cancel, later or keep). OpenUrl hands addresses to one shared desktop opener, whose
 * failures are reported later through the openFailed callback.
 */
#include "UserQuestions.h"

#include <QCheckBox>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QInputDialog>
#include <QPushButton>
#include <QUrl>

#include "ApplicationIdentity.h"
#include "DesktopOpener.h"
#include "RecoveryOffer.h"

// The opener is given the window as its parent and lives as long as the window does; with no
// window, FOwnOpener takes ownership so the opener is deleted with this object.
TDialogQuestions::TDialogQuestions(QWidget* window, std::function<void(const QUrl&)> openFailed)
    : FWindow(window), FOpener(new TDesktopOpener(window)) {
    if (!window) {
        FOwnOpener.reset(FOpener);
    }
    // The opener is the connection's context, so the lambda, which owns the moved openFailed, is
    // dropped together with the opener.
    QObject::connect(FOpener, &TDesktopOpener::Failed, FOpener,
                     [failed = std::move(openFailed)](const QUrl& url) { failed(url); });
}

TDialogQuestions::~TDialogQuestions() = default;

int TDialogQuestions::RunDialog(QDialog& dialog) {
    return dialog.exec();
}

QString TDialogQuestions::OpenFileName(const QString& caption, const QString& folder,
                                       const QString& filter) {
    return QFileDialog::getOpenFileName(FWindow, caption, folder, filter);
}

// Empty when the dialog was not accepted or nothing was selected; when several files are selected,
// only the first is used.
QString TDialogQuestions::SaveFileName(QFileDialog& dialog) {
    if (RunDialog(dialog) != QDialog::Accepted || dialog.selectedFiles().isEmpty()) {
        return {};
    }
    return dialog.selectedFiles().front();
}

int TDialogQuestions::ChooseSheet(const QString& fileName, const QStringList& sheets,
                                  int current) {
    QInputDialog dialog(FWindow);
    dialog.setWindowTitle(QStringLiteral("シートを選ぶ"));
    dialog.setLabelText(QStringLiteral("%1 のどのシートを読み込みますか(&S)")
                            .arg(QFileInfo(fileName).fileName()));
    // A list rather than a drop-down: every sheet is in view, and a screen reader reads it as one.
    dialog.setOption(QInputDialog::UseListViewForComboBoxItems);
    dialog.setComboBoxItems(sheets);
    // QStringList::value gives an empty string when current is out of range, so no line starts out
    // chosen.
    dialog.setTextValue(sheets.value(current));
    if (RunDialog(dialog) != QDialog::Accepted) {
        return -1;
    }
    // The chosen text is matched back into the list, so when two lines are equal the index of the
    // first one is returned.
    return static_cast<int>(sheets.indexOf(dialog.textValue()));
}

bool TDialogQuestions::ConfirmMerge(bool& dontAskAgain) {
    QMessageBox box(QMessageBox::Warning, QStringLiteral("警告"),
                    QStringLiteral("左上のセル以外は内容を削除されます。よろしいですか？"),
                    QMessageBox::Ok | QMessageBox::Cancel, FWindow);
    box.button(QMessageBox::Ok)->setText(QStringLiteral("OK"));
    box.button(QMessageBox::Cancel)->setText(QStringLiteral("キャンセル"));
    box.setCheckBox(new QCheckBox(QStringLiteral("今後は確認しない(&D)")));
    if (RunDialog(box) != QMessageBox::Ok) {
        return false;
    }
    // dontAskAgain is written only on OK; after a cancel it keeps whatever the caller passed in.
    dontAskAgain = box.checkBox()->isChecked();
    return true;
}

QMessageBox::StandardButton TDialogQuestions::AskToSave() {
    QMessageBox box(QMessageBox::Warning, ProgramTitle(),
                    QStringLiteral("表に保存していない変更があります。保存しますか？"),
                    QMessageBox::Save | QMessageBox::Discard | QMessageBox::Cancel, FWindow);
    box.button(QMessageBox::Save)->setText(QStringLiteral("保存"));
    box.button(QMessageBox::Discard)->setText(QStringLiteral("保存しない"));
    box.button(QMessageBox::Cancel)->setText(QStringLiteral("キャンセル"));
    box.setDefaultButton(QMessageBox::Save);
    box.setEscapeButton(QMessageBox::Cancel);
    // With standard buttons, exec returns the clicked StandardButton, which is why the cast holds;
    // Escape gives Cancel.
    return static_cast<QMessageBox::StandardButton>(RunDialog(box));
}

TRecoveryAnswer TDialogQuestions::AskToRecover(const QString& path, bool canRestore) {
    const QString text =
        canRestore ? QStringLiteral("前回、保存されずに終わった表があります。復元しますか？\n\n%1")
                   : QStringLiteral("ほかにも、保存されずに終わった表があります。このウィンドウには"
                                    "復元した表があるため、次に起動したときに復元できます。\n\n%1");
    QMessageBox box(QMessageBox::Question, ProgramTitle(), text.arg(TRecoveryOffer::Describe(path)),
                    QMessageBox::NoButton, FWindow);
    // Without canRestore the box has no restore button, so both the default and the Escape button
    // are 後で.
    QPushButton* restore =
        canRestore ? box.addButton(QStringLiteral("復元"), QMessageBox::AcceptRole) : nullptr;
    QPushButton* later = box.addButton(QStringLiteral("後で"), QMessageBox::RejectRole);
    QPushButton* discard = box.addButton(QStringLiteral("破棄"), QMessageBox::DestructiveRole);
    box.setDefaultButton(restore ? restore : later);
    box.setEscapeButton(later);
    RunDialog(box);
    // Checking restore first stops a null clickedButton from matching a missing restore button;
    // anything that is neither restore nor 破棄 counts as later.
    if (restore && box.clickedButton() == restore) {
        return TRecoveryAnswer::raRestore;
    }
    return box.clickedButton() == discard ? TRecoveryAnswer::raDiscard : TRecoveryAnswer::raLater;
}

TBrokenRecoveryAnswer TDialogQuestions::AskAboutBrokenRecovery(const QString& path,
                                                               const QString& reason) {
    QMessageBox box(QMessageBox::Warning, ProgramTitle(),
                    QStringLiteral("復元用の控えを復元できません。\n%1\n\n%2")
                        .arg(reason, QDir::toNativeSeparators(path)),
                    QMessageBox::NoButton, FWindow);
    QPushButton* keep =
        box.addButton(QStringLiteral("壊れた復元ファイルとして残す"), QMessageBox::AcceptRole);
    QPushButton* never = box.addButton(QStringLiteral("今後この復元ファイルについて尋ねない"),
                                       QMessageBox::RejectRole);
    QPushButton* discard = box.addButton(QStringLiteral("破棄"), QMessageBox::DestructiveRole);
    // keep is both the default and the Escape button, so only an explicit click discards the file
    // or stops the asking.
    box.setDefaultButton(keep);
    box.setEscapeButton(keep);
    RunDialog(box);
    if (box.clickedButton() == discard) {
        return TBrokenRecoveryAnswer::baDiscard;
    }
    return box.clickedButton() == never ? TBrokenRecoveryAnswer::baNeverAsk
                                        : TBrokenRecoveryAnswer::baKeepAside;
}

TChangedFileAnswer TDialogQuestions::AskAboutChangedFile(const QString& fileName) {
    QMessageBox box(QMessageBox::Warning, ProgramTitle(),
                    QStringLiteral("%1 は、このウィンドウで開いたか保存したあとに変更されています。"
                                   "上書きすると、その変更は失われます。")
                        .arg(QDir::toNativeSeparators(fileName)),
                    QMessageBox::Save | QMessageBox::SaveAll | QMessageBox::Cancel, FWindow);
    // The standard Save and SaveAll buttons are reused: Save means overwrite, SaveAll means save
    // under a new name.
    box.button(QMessageBox::Save)->setText(QStringLiteral("上書き"));
    box.button(QMessageBox::SaveAll)->setText(QStringLiteral("名前を付けて保存"));
    box.button(QMessageBox::Cancel)->setText(QStringLiteral("キャンセル"));
    // Save-as is the default, so pressing Enter never overwrites the changed file; Escape and any
    // other close cancel.
    box.setDefaultButton(QMessageBox::SaveAll);
    box.setEscapeButton(QMessageBox::Cancel);
    switch (RunDialog(box)) {
        case QMessageBox::Save:
            return TChangedFileAnswer::caOverwrite;
        case QMessageBox::SaveAll:
            return TChangedFileAnswer::caSaveAs;
        default:
            return TChangedFileAnswer::caCancel;
    }
}

// The result is the opener's immediate answer; a failure that happens later reaches openFailed
// instead.
bool TDialogQuestions::OpenUrl(const QUrl& url) {
    return FOpener->Open(url);
}
