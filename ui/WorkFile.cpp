/*
 * Keeps where the window's table came from and where 上書き保存 writes it, together with a stat
 * snapshot of that target, and does the saving. Loaded and SaveTo are the only places that set the
 * names and the snapshot, and each ends by calling Changed. Save compares a fresh snapshot against
 * the stored one before writing over the file. SaveAs either saves the markup or exports a copy;
 * an export leaves the names, the snapshot and the history untouched. MayDiscardChanges joins
 * AskToSave to Save and judges success by whether the history is still modified.
 */
#include "WorkFile.h"

#include <sys/stat.h>

#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>

#include "EditHistory.h"
#include "ErrorBox.h"
#include "ExportSource.h"
#include "Files.h"
#include "MarkupOutput.h"
#include "OutputFormatMenu.h"
#include "OutputPreferences.h"

TWorkFile::TWorkFile(TParts parts) : FParts(std::move(parts)) {}

void TWorkFile::Loaded(const QString& fileName, const QString& saveFileName, bool fromClipboard) {
    FFileName = fileName;
    FSaveFileName = saveFileName;
    // The snapshot is taken at load time so that a later write by someone else shows up; an empty
    // target leaves it unknown, and Save never compares an unknown one.
    FSaveStamp = saveFileName.isEmpty() ? TFileStamp() : StampOf(saveFileName);
    FFromClipboard = fromClipboard;
    FParts.Changed();
}

TRecoveryOrigin TWorkFile::Origin() const {
    return {FFileName.toStdString(), FSaveFileName.toStdString(), FFromClipboard};
}

TExportFormat TWorkFile::FormatOr(std::optional<TExportFormat> format) const {
    // An explicit format wins; without one, the format in the output preferences is used.
    return format.value_or(FParts.Preferences.Format);
}

namespace {

// The save dialog's first filter for a format other than the markup.
QString ExportFilter(TExportFormat format) {
    // The pattern wraps the extension that ExportExtension gives, as " (*ext)"; HTML leaves the
    // switch and gets the markup filter, which lists three extensions.
    const QString pattern = QStringLiteral(" (*") +
                            QString::fromUtf8(ExportExtension(format).data(),
                                              static_cast<int>(ExportExtension(format).size())) +
                            QStringLiteral(")");
    switch (format) {
        case TExportFormat::efMarkdown:
            return QStringLiteral("Markdown") + pattern;
        case TExportFormat::efLatex:
            return QStringLiteral("LaTeX") + pattern;
        case TExportFormat::efCsv:
            return QStringLiteral("CSV") + pattern;
        case TExportFormat::efTsv:
            return QStringLiteral("TSV") + pattern;
        case TExportFormat::efJson:
            return QStringLiteral("JSON") + pattern;
        case TExportFormat::efHtml:
            break;
    }
    return QStringLiteral("マークアップ (*.html *.xhtml *.htm)");
}

}  // namespace

QString TWorkFile::SuggestedSaveName(std::optional<TExportFormat> format) const {
    const TExportFormat chosen = FormatOr(format);
    // A non-markup extension loses its first character; for the markup, the document preference
    // picks xhtml for mdXhtml and html otherwise.
    const QString extension =
        chosen != TExportFormat::efHtml
            ? QString::fromUtf8(ExportExtension(chosen).substr(1).data(),
                                static_cast<int>(ExportExtension(chosen).size() - 1))
        : FParts.Preferences.Document == TMarkupDocument::mdXhtml ? QStringLiteral("xhtml")
                                                                  : QStringLiteral("html");
    if (FFileName.isEmpty()) {
        const QString folder = FParts.LastFolder();
        const QString name = QStringLiteral("表.") + extension;
        // With no last folder, the bare 表.ext is returned and the dialog decides where it lands.
        return folder.isEmpty() ? name : QDir(folder).filePath(name);
    }
    const QFileInfo file(FFileName);
    // completeBaseName keeps everything before the last dot, so /d/a.b.csv in CSV-to-markup
    // becomes /d/a.b.html in the same absolute folder.
    return file.absoluteDir().filePath(file.completeBaseName() + "." + extension);
}

std::unique_ptr<QFileDialog> TWorkFile::MakeSaveDialog(std::optional<TExportFormat> format) const {
    auto dialog = std::make_unique<QFileDialog>(&FParts.Window, QStringLiteral("ファイルに保存"));
    dialog->setAcceptMode(QFileDialog::AcceptSave);
    dialog->setFileMode(QFileDialog::AnyFile);
    // Replacing a file asks first (the dialog's own question): one click on the CSV the table
    // came from must not turn the user's data into markup.
    dialog->setOption(QFileDialog::DontConfirmOverwrite, false);
    const QString markupFilter = ExportFilter(FormatOr(format));
    dialog->setNameFilters({markupFilter, QStringLiteral("すべてのファイル (*)")});
    const QString suggested = SuggestedSaveName(format);
    const QString suffix = QFileInfo(suggested).suffix();
    dialog->setDefaultSuffix(suffix);
    // A name without an extension gets the markup's, unless the user asked for any file.
    QFileDialog* view = dialog.get();
    // The connection's context is the dialog, so the lambda that captures view cannot outlive it.
    QObject::connect(view, &QFileDialog::filterSelected, view,
                     [view, markupFilter, suffix](const QString& filter) {
                         view->setDefaultSuffix(filter == markupFilter ? suffix : QString());
                     });
    // Selected last, after the filters and the default suffix are set, so the suggested name shows
    // up in the name box.
    dialog->selectFile(suggested);
    return dialog;
}

void TWorkFile::SaveAs() {
    // In the markup format, ファイルに保存 is a real save that moves the table's file; every other format
    // only exports.
    if (FParts.Preferences.Format == TExportFormat::efHtml) {
        SaveMarkupAs();
        return;
    }
    const std::unique_ptr<QFileDialog> dialog = MakeSaveDialog();
    // A cancelled dialog gives an empty name, and ExportTo then writes nothing and returns false.
    ExportTo(FParts.Questions.SaveFileName(*dialog));
}

void TWorkFile::SaveMarkupAs() {
    const std::unique_ptr<QFileDialog> dialog = MakeSaveDialog(TExportFormat::efHtml);
    SaveTo(FParts.Questions.SaveFileName(*dialog));
}

bool TWorkFile::ExportTo(const QString& fileName) {
    if (fileName.isEmpty()) {
        return false;
    }
    const TExportBytes bytes = ExportBytes(FParts.Document, FParts.Preferences);
    SaveFileAtomically(fileName.toStdString(), bytes.Bytes);
    QString said = QStringLiteral("%1 に書き出しました（%2 バイト）")
                       .arg(QDir::toNativeSeparators(fileName))
                       .arg(QFileInfo(fileName).size());
    if (const QString notes = ExportNotesText(bytes.Notes); !notes.isEmpty()) {
        said += QStringLiteral("。") + notes;
    }
    FParts.Say(said);
    return true;
}

bool TWorkFile::SaveTo(const QString& fileName) {
    if (fileName.isEmpty()) {
        return false;
    }
    // The file is written first; if that throws, none of the state below changes, so the table
    // keeps its old file and stays modified.
    FParts.Writer.SaveMarkup(FParts.Document, FParts.Preferences, fileName.toStdString());
    // Saved: from here on nothing may fail. The open command takes any name it saved, judging
    // the file by what it holds; a list that cannot note it is only said.
    const QString saved = QStringLiteral("%1 に保存しました（%2 バイト）")
                              .arg(QDir::toNativeSeparators(fileName))
                              .arg(QFileInfo(fileName).size());
    const QString unnoted = FParts.Remember(fileName);
    FParts.Say(unnoted.isEmpty() ? saved : saved + QStringLiteral("。") + unnoted);
    FFileName = fileName;
    FSaveFileName = fileName;
    // The stamp is taken after the write, so the next Save compares against what this window
    // itself wrote.
    FSaveStamp = StampOf(fileName);
    FFromClipboard = false;
    // MarkSaved clears Modified, which MayDiscardChanges reads to tell whether the save went
    // through; Changed comes last, so its listeners see the new names.
    FParts.History.MarkSaved();
    FParts.Changed();
    return true;
}

TWorkFile::TFileStamp TWorkFile::StampOf(const QString& fileName) {
    struct stat info {};
    // When stat fails the stamp stays unknown (Known false), so Save cannot detect a change and
    // writes without asking.
    if (::stat(QFile::encodeName(fileName).constData(), &info) != 0) {
        return {};
    }
    // Device and inode are part of the stamp, so a file that was replaced by another one is
    // noticed even when its size and time match.
    return {true,         info.st_dev,         info.st_ino,
            info.st_size, info.st_mtim.tv_sec, info.st_mtim.tv_nsec};
}

void TWorkFile::Save() {
    if (FSaveFileName.isEmpty()) {
        SaveMarkupAs();
        return;
    }
    // Another window (or program) wrote the file since this one read or saved it: saving over
    // it unasked would throw that work away while this title says all is saved.
    if (FSaveStamp.Known && StampOf(FSaveFileName) != FSaveStamp) {
        switch (FParts.Questions.AskAboutChangedFile(FSaveFileName)) {
            case TChangedFileAnswer::caOverwrite:
                break;
            case TChangedFileAnswer::caSaveAs:
                SaveMarkupAs();
                return;
            case TChangedFileAnswer::caCancel:
                return;
        }
    }
    SaveTo(FSaveFileName);
}

bool TWorkFile::MayDiscardChanges() {
    // An unmodified table goes on without asking anything.
    if (!FParts.History.Modified()) {
        return true;
    }
    switch (FParts.Questions.AskToSave()) {
        case QMessageBox::Save: {
            bool saved = false;
            // A failed save is shown, and the changes stay where they are.
            TErrorBox::Run(&FParts.Window, [&] {
                Save();
                // Success is read from the history, so a cancelled name dialog or a cancelled
                // changed-file question also counts as not saved.
                saved = !FParts.History.Modified();
            });
            return saved;
        }
        case QMessageBox::Discard:
            return true;
        // Cancel, or any other close of the box, stops the action that would have lost the
        // changes.
        default:
            return false;
    }
}
