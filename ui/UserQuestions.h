#pragma once

#include <QMessageBox>
#include <QString>
#include <QStringList>
#include <functional>
#include <memory>

class QDialog;
class QFileDialog;
class QUrl;
class QWidget;
class TDesktopOpener;

// What the user chose for the table of a window that ended without saving it.
enum class TRecoveryAnswer { raRestore, raDiscard, raLater };
// What the user chose for a recovery file that cannot be restored.
enum class TBrokenRecoveryAnswer { baKeepAside, baDiscard, baNeverAsk };
// What to do when 上書き保存 finds its file changed on disk since the window read or saved it.
enum class TChangedFileAnswer { caOverwrite, caSaveAs, caCancel };

// Everything the window asks the user, or hands to the desktop, in one place: the dialogs
// and boxes in the program, a script in tests (tests/support/ScriptedQuestions.h), so that no
// test ever blocks on a box and every question can be answered as a user would.
class TUserQuestions {
public:
    virtual ~TUserQuestions() = default;

    // Runs a modal dialog and returns its result code (QDialog::Accepted, a button).
    virtual int RunDialog(QDialog& dialog) = 0;
    // The file chosen in an open dialog; empty when the user cancelled.
    virtual QString OpenFileName(const QString& caption, const QString& folder,
                                 const QString& filter) = 0;
    // The file chosen in the save dialog as it is made; empty when the user cancelled.
    virtual QString SaveFileName(QFileDialog& dialog) = 0;
    // Whether a merge may discard the covered cells' texts; dontAskAgain is set when the user
    // asked not to be asked again.
    virtual bool ConfirmMerge(bool& dontAskAgain) = 0;
    // Whether to save unsaved changes: QMessageBox::Save, Discard or Cancel.
    virtual QMessageBox::StandardButton AskToSave() = 0;
    // What to do with a table a window left unsaved; canRestore is false once the window holds
    // a restored table.
    virtual TRecoveryAnswer AskToRecover(const QString& path, bool canRestore) = 0;
    // What to do with a recovery file that cannot be restored (reason says why).
    virtual TBrokenRecoveryAnswer AskAboutBrokenRecovery(const QString& path,
                                                         const QString& reason) = 0;
    virtual TChangedFileAnswer AskAboutChangedFile(const QString& fileName) = 0;
    // Which sheet of a book to read: sheets are the list's lines (name and size), current the
    // one chosen at first; -1 when the user cancelled.
    virtual int ChooseSheet(const QString& fileName, const QStringList& sheets, int current) = 0;
    // Hands an address to the desktop; false when nothing could open it.
    virtual bool OpenUrl(const QUrl& url) = 0;
};

// The questions as the program asks them: boxes and file dialogs over the window.
class TDialogQuestions : public TUserQuestions {
public:
    // The boxes are the window's; openFailed hears an address the desktop could not open after
    // all (its opener ended with a failure).
    TDialogQuestions(QWidget* window, std::function<void(const QUrl&)> openFailed);
    ~TDialogQuestions() override;

    int RunDialog(QDialog& dialog) override;
    QString OpenFileName(const QString& caption, const QString& folder,
                         const QString& filter) override;
    QString SaveFileName(QFileDialog& dialog) override;
    bool ConfirmMerge(bool& dontAskAgain) override;
    QMessageBox::StandardButton AskToSave() override;
    TRecoveryAnswer AskToRecover(const QString& path, bool canRestore) override;
    TBrokenRecoveryAnswer AskAboutBrokenRecovery(const QString& path,
                                                 const QString& reason) override;
    TChangedFileAnswer AskAboutChangedFile(const QString& fileName) override;
    int ChooseSheet(const QString& fileName, const QStringList& sheets, int current) override;
    bool OpenUrl(const QUrl& url) override;

private:
    QWidget* FWindow;
    // The window's child when there is a window (it watches its openers as long as the window
    // lives), else owned here.
    TDesktopOpener* FOpener;
    std::unique_ptr<TDesktopOpener> FOwnOpener;
};
