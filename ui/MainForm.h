#pragma once

#include <QMainWindow>
#include <functional>
#include <memory>

#include "MarkupOutput.h"
#include "OutputPreferences.h"
#include "UserQuestions.h"
#include "RegManager.h"
#include "TableDocument.h"

class QAction;
class QClipboard;
class QFileDialog;
class QLabel;
class QMenu;
class QTabWidget;
class QUrl;
class TAttributeForm;
class TCheckLink;
class TCheckForm;
class TClipLoadForm;
class TDeleteAttributeForm;
class TEditHistory;
class TRecoveryKeeper;
class TOutputForm;
class TOutputFormatMenu;
class TPanelLink;
class TTableOpener;
class TWorkFile;
class TPreviewDock;
class TReadAloud;
struct TRepair;
class TRecentFiles;
class TSelectedCellsPage;
class TSelectedRowPage;
class TStrColGrid;

// The program's window: the grid, the side panel and every command. The table itself and the
// commands' effects live in the document; the handlers here ask the user and call it, and the
// window follows the document's change notifications. Its jobs are classes of their own:
// opening (TTableOpener), the file and saving (TWorkFile), the recovery offer at start
// (TRecoveryOffer), the check's window (TCheckLink) and the side panel (TPanelLink).
class TMainForm : public QMainWindow, private TTableListener {
    Q_OBJECT
public:
    // Reads the settings, offers tables left unsaved and opens the file the arguments name.
    // questions answers every question to the user; without it the window asks with boxes.
    explicit TMainForm(const QStringList& arguments = {}, TUserQuestions* questions = nullptr,
                       QWidget* parent = nullptr);
    ~TMainForm() override;

    TTableDocument& Document() { return FDocument; }
    const TOutputPreferences& Preferences() const { return FPreferences; }
    void SetPreferences(const TOutputPreferences& preferences) { FPreferences = preferences; }
    // 出力 ▸ 形式.
    TOutputFormatMenu& FormatMenu() { return *FFormatMenu; }
    TUserQuestions& Questions() { return FQuestions; }

    // Loading.
    void actOpenExecute();
    // Opens a table file by its extension or content; the one way a path is opened (dialog,
    // drop, argument, recent files). A file it took is noted as the newest recent file.
    void OpenTableFile(const QString& fileName);
    void C1Click();
    // Only the texts of a CSV file or of the clipboard, into the table as it is marked up.
    void actPourFileExecute();
    void actPourClipboardExecute();
    // Output delivery.
    void Show1Click();
    void N6Click();
    void S1Click();
    // 上書き保存: to the file last saved, or asking for one like ファイルに保存.
    void actSaveExecute();
    std::unique_ptr<QFileDialog> MakeSaveDialog();
    QString SuggestedSaveName() const;
    // Saves to fileName and makes it the file of the table; false when fileName is empty.
    bool SaveTo(const QString& fileName);
    bool MayDiscardChanges();
    // Taking steps back and doing them again.
    void actUndoExecute();
    void actRedoExecute();
    TEditHistory& History() { return *FHistory; }
    TRecoveryKeeper& Recovery() { return *FRecovery; }
    const TReadAloud& ReadAloud() const { return *FReadAloud; }
    // The file 上書き保存 writes to; empty until the table was saved or opened from its own
    // markup.
    const QString& SaveFileName() const;
    // Window, help and preferences.
    void Exit1Click();
    void actEditModeExecute();
    // 列幅を合わせる: every column as wide as its widest text.
    void actFitColumnsExecute();
    void H1Click();
    // Why the manual is not on the screen, and where the user finds it.
    static QString ManualNotShown(const QString& path);
    void O2Click();
    // Restores the window's geometry and the preferences; with no size stored (a first start)
    // the window opens large enough for the grid and the panel, within the screen.
    void LoadSettings();
    void SaveSettings();

    // The selected range as spreadsheets handle it: copied (text and markup), cut, its texts
    // cleared, and tab-separated text pasted at the current cell, the table growing to take it.
    void actCopyExecute();
    void actCutExecute();
    void actClearCellsExecute();
    void actPasteExecute();
    // The side panel: refresh from the current cell and row, never writing back.
    void gTableClick();
    // Cell properties and attributes of the selection.
    void spdThClick(QObject* sender);
    void lAttributesStringsChange();
    void btnSetAttributeClick();
    void btnDeleteAttributeClick();
    // Merging.
    void btnSpanClick();
    void btnUnspanClick();
    // Row roles of the selected rows.
    void spdCaptionClick();
    void spdTheadClick();
    void ApplyRowKind();

    // The markup text as the output window shows it (CR LF line ends, no body tags); in a format
    // other than the markup, that format's text, its notes said in the status bar.
    QString MarkupText();
    // The markup text with the memo's LF line ends.
    QString OutputText();
    // The status bar's text: the current position and the table's size.
    QString PositionText() const;
    void ShowPosition();
    // The position alone, leaving a message shown.
    void UpdatePositionLabel();

    TStrColGrid* gTable;
    // Above the grid: a text just read would give another table read the standard way.
    class TQuoteNotice* QuoteNotice;
    // Where the current cell is, in the status bar. A message (a saved file, a menu item's
    // hint) covers it for a while; it comes back when the message goes.
    QLabel* lblPosition;
    QTabWidget* PageControl1;
    TSelectedCellsPage* tbsSelectedCells;
    TSelectedRowPage* TabSheet3;
    QMenu* PopupMenu1;
    TOutputForm* OutputForm;
    TClipLoadForm* ClipLoadForm;
    TAttributeForm* AttributeForm;
    TDeleteAttributeForm* DeleteAttributeForm;
    TPreviewDock* PreviewDock;
    // The accessibility check's window, following the table while it is open.
    TCheckForm* CheckForm;
    QAction* actCheck;
    QAction* actPreview;  // the preview dock's own show/hide action
    // ファイル ▸ 最近使ったファイル.
    TRecentFiles* RecentFiles;
    QAction* actFitColumns;

    QAction* actOpen;
    QAction* actSave;
    QAction* actUndo;
    QAction* actRedo;
    QAction* actDeleteRow;
    QAction* actDeleteCol;
    QAction* actEditMode;
    QAction* actInsertRow;
    QAction* actInsertCol;
    QAction* actDeleteCell;
    QAction* actInsertCell;
    QAction* actConcat;
    QAction* actInsertRowBelow;
    QAction* actInsertColRight;
    QAction* actCut;
    QAction* actCopy;
    QAction* actPaste;
    QAction* actClearCells;
    QAction* C1;
    QAction* actPourFile;
    QAction* actPourClipboard;
    QAction* S2;
    QAction* Show1;
    QAction* N6;
    QAction* Exit1;
    QAction* H1;
    QAction* O2;

protected:
    void closeEvent(QCloseEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dropEvent(QDropEvent* event) override;

private:
    void TableChanged(const TTableChange& change) override;
    // While the output window is open it follows the table: one refresh once the events of
    // the current command have been handled, however many changes it made.
    void ScheduleOutputRefresh();
    // Opens the check's window with the findings of the table as it is.
    void actCheckExecute();
    // The preferences changed: the output, the check, the preview and 読み上げ follow.
    void PreferencesChanged();
    // Shows the current cell and row in the panel and the position in the status bar.
    void FollowCurrent();
    // Runs a user command: the open in-place editor's text goes into the table first, and a
    // failure stops the command and shows the error box.
    template <typename Command>
    void RunCommand(Command command);
    // The same for a command kept to run later.
    void RunLater(const std::function<void()>& command);
    void FitFirstStart();
    void CreateActions();
    void CreateMenus();
    // The standard shortcuts beside the accelerators; the menus show them.
    void AddStandardShortcuts(QAction* openItem);
    void CreateLayout();
    void CreatePreview();
    void CreateParts();
    // Asks before a merge discards the covered cells' texts, unless the user chose
    // 「今後は確認しない」; true goes on.
    bool ConfirmMerge();
    // At start: offers the tables of windows that ended without saving them. True when the
    // user restored one.
    bool OfferRecovery();
    // A new table came in from fileName (empty: not from a file); saveFileName is where
    // 上書き保存 may write it.
    void TableLoaded(const QString& fileName, const QString& saveFileName,
                     bool fromClipboard = false);
    // The file the window's arguments name: the first, or the one after a leading "--".
    static QString FileArgument(const QStringList& arguments);
    // Notes fileName among the recent files; returns why that failed, "" when it did not.
    QString RememberRecentFile(const QString& fileName);
    // The file or its origin changed: the title and the recovery file follow.
    void FileChanged();
    void UpdateTitle();
    QAction* MakeAction(const QString& caption, const QString& category,
                        void (TMainForm::*handler)());
    // The system's clipboard; throws the clipboard message when there is none.
    static QClipboard& Clipboard();

    class TFormGeometry;

    std::unique_ptr<TDialogQuestions> FOwnQuestions;  // when none were given
    TUserQuestions& FQuestions;
    TTableDocument FDocument;
    // Both go before the document does: they watch it.
    std::unique_ptr<TEditHistory> FHistory;
    std::unique_ptr<TRecoveryKeeper> FRecovery;
    // The side panel's 読み上げ; it watches the document too.
    std::unique_ptr<TReadAloud> FReadAloud;
    std::unique_ptr<TWorkFile> FFile;
    std::unique_ptr<TTableOpener> FOpener;
    TCheckLink* FCheck = nullptr;
    TPanelLink* FPanel = nullptr;
    // While a command runs the window waits with following the table until it has finished,
    // so that a handler of several steps never sees its own controls reset half-way.
    int FCommandDepth = 0;
    bool FFollowPending = false;
    bool FOutputRefreshPending = false;
    // Merging asks first unless the user chose 「今後は確認しない」.
    bool FConfirmMerge = true;
    TMarkupWriter FMarkupWriter;
    std::unique_ptr<TRegManager> RegManager1;
    TOutputPreferences FPreferences;
    std::unique_ptr<TOutputFormatMenu> FFormatMenu;
};
