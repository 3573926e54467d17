#pragma once

#include <QUrl>
#include <functional>

#include "UserQuestions.h"

// The window's questions answered by the test: each one the test scripts is answered by its
// function; the others are asked as the program asks them, their boxes run through OnDialog
// when the test scripts that.
class TScriptedQuestions : public TDialogQuestions {
public:
    TScriptedQuestions() : TDialogQuestions(nullptr, [](const QUrl&) {}) {}

    std::function<int(QDialog&)> OnDialog;
    // A file dialog's answer; an empty string is a cancel.
    std::function<QString()> OnOpenFileName;
    std::function<QString()> OnSaveFileName;
    std::function<bool()> OnConfirmMerge;
    std::function<QMessageBox::StandardButton()> OnAskToSave;
    std::function<TRecoveryAnswer(const QString& path, bool canRestore)> OnAskToRecover;
    std::function<TBrokenRecoveryAnswer(const QString& path, const QString& reason)>
        OnAskAboutBrokenRecovery;
    std::function<TChangedFileAnswer(const QString& fileName)> OnAskAboutChangedFile;
    std::function<bool(const QUrl& url)> OnOpenUrl;
    // The sheet of a book to read, given the list's lines and the one chosen at first.
    std::function<int(const QStringList& sheets, int current)> OnChooseSheet;

    int RunDialog(QDialog& dialog) override {
        return OnDialog ? OnDialog(dialog) : TDialogQuestions::RunDialog(dialog);
    }
    QString OpenFileName(const QString& caption, const QString& folder,
                         const QString& filter) override {
        return OnOpenFileName ? OnOpenFileName()
                              : TDialogQuestions::OpenFileName(caption, folder, filter);
    }
    QString SaveFileName(QFileDialog& dialog) override {
        return OnSaveFileName ? OnSaveFileName() : TDialogQuestions::SaveFileName(dialog);
    }
    bool ConfirmMerge(bool& dontAskAgain) override {
        return OnConfirmMerge ? OnConfirmMerge() : TDialogQuestions::ConfirmMerge(dontAskAgain);
    }
    QMessageBox::StandardButton AskToSave() override {
        return OnAskToSave ? OnAskToSave() : TDialogQuestions::AskToSave();
    }
    TRecoveryAnswer AskToRecover(const QString& path, bool canRestore) override {
        return OnAskToRecover ? OnAskToRecover(path, canRestore)
                              : TDialogQuestions::AskToRecover(path, canRestore);
    }
    TBrokenRecoveryAnswer AskAboutBrokenRecovery(const QString& path,
                                                 const QString& reason) override {
        return OnAskAboutBrokenRecovery ? OnAskAboutBrokenRecovery(path, reason)
                                        : TDialogQuestions::AskAboutBrokenRecovery(path, reason);
    }
    TChangedFileAnswer AskAboutChangedFile(const QString& fileName) override {
        return OnAskAboutChangedFile ? OnAskAboutChangedFile(fileName)
                                     : TDialogQuestions::AskAboutChangedFile(fileName);
    }
    int ChooseSheet(const QString& fileName, const QStringList& sheets, int current) override {
        return OnChooseSheet ? OnChooseSheet(sheets, current)
                             : TDialogQuestions::ChooseSheet(fileName, sheets, current);
    }
    bool OpenUrl(const QUrl& url) override {
        return OnOpenUrl ? OnOpenUrl(url) : TDialogQuestions::OpenUrl(url);
    }
};
