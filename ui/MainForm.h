#pragma once

#include <QMainWindow>
#include <QMessageBox>
#include <memory>

#include <sys/types.h>

#include "MarkupOutput.h"
#include "OutputPreferences.h"
#include "RecoveryOffer.h"
#include "RegManager.h"
#include "TableDocument.h"

class QAction;
class QFileDialog;
class QLabel;
class QMenu;
class QTabWidget;
class QUrl;
class TAttributeForm;
class TCheckForm;
class TClipLoadForm;
class TDeleteAttributeForm;
class TEditHistory;
class TRecoveryKeeper;
class TOutputForm;
class TPreviewDock;
class TReadAloud;
struct TRepair;
class TRecentFiles;
class TSelectedCellsPage;
class TSelectedRowPage;
class TStrColGrid;

// The program's window: the grid, the side panel and every command. The table itself and the
// commands' effects live in the document; the handlers here ask the user and call it, and the
// window follows the document's change notifications.
class TMainForm : public QMainWindow, private TTableListener {
    Q_OBJECT
public:
    // Reads the settings and opens arguments.front() when it names an existing file.
    explicit TMainForm(const QStringList& arguments = {}, QWidget* parent = nullptr);
    ~TMainForm() override;

    TTableDocument& Document() { return FDocument; }
    const TOutputPreferences& Preferences() const { return FPreferences; }
    void SetPreferences(const TOutputPreferences& preferences) { FPreferences = preferences; }

    // Loading.
    void actOpenExecute();
    // The file types the open dialogs offer (ファイルを開く, データだけを読み込む).
    static QString OpenFilter();
    static QString PourFilter();
    // Opens a table file by its extension; the one way a path is opened (dialog, drop, argument,
    // recent files). A file it took is noted as the newest recent file.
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
    // The save dialog as ファイルに保存 shows it: markup files first, every file second, the
    // suggested name selected, and a question before an existing file is replaced.
    std::unique_ptr<QFileDialog> MakeSaveDialog();
    // The current file's name with the markup's extension in its folder (msft.csv →
    // msft.html), or 表.html for a table from no file.
    QString SuggestedSaveName() const;
    // What the offer to restore says of a recovery file: where the table came from, when it
    // last changed, its size and its first texts.
    static QString RecoveryDescription(const QString& path);
    // Saves to fileName and makes it the file of the table; false when fileName is empty.
    bool SaveTo(const QString& fileName);
    // Asks what to do with unsaved changes before they would be lost: true goes on (saved or
    // discarded), false stops (cancelled, or the save failed or was not given a name).
    bool MayDiscardChanges();
    // At start: offers the table of a window that ended without saving it.
    // True when the user restored a table.
    bool OfferRecovery();
    // Taking steps back and doing them again.
    void actUndoExecute();
    void actRedoExecute();
    TEditHistory& History() { return *FHistory; }
    TRecoveryKeeper& Recovery() { return *FRecovery; }
    const TReadAloud& ReadAloud() const { return *FReadAloud; }
    // The file 上書き保存 writes to; empty until the table was saved or opened from its own
    // markup.
    const QString& SaveFileName() const { return FSaveFileName; }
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

    // Row, column and cell editing at the grid's current cell.
    void actInsertRowExecute();
    void actInsertColExecute();
    void actDeleteRowExecute();
    void actDeleteColExecute();
    void actInsertCellExecute();
    void actDeleteCellExecute();
    void actConcatExecute();
    // A row after the current cell's row and a column after its column, at the end too.
    void actInsertRowBelowExecute();
    void actInsertColRightExecute();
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

    // The markup text as the output window shows it (CR LF line ends, no body tags).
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

    // Test seams: where file dialogs get their answer (an empty string is a cancel).
    std::function<QString()> OpenFileNameProvider;
    std::function<QString()> SaveFileNameProvider;
    // Runs a modal dialog; tests replace it to fill and accept the dialog without blocking.
    std::function<int(QDialog&)> RunDialog;
    // Asks before a merge discards the covered cells' texts; true goes on. By default it shows
    // the warning box through RunDialog.
    std::function<bool()> ConfirmMerge;
    // Asks whether to save unsaved changes: QMessageBox::Save, Discard or Cancel.
    std::function<QMessageBox::StandardButton()> AskToSave;
    // Asks what to do with the table of a recovery file found at start; canRestore is false
    // once the window holds a restored table. The window asks while it is being made, so tests
    // answer through the default, which every new window takes when it is set.
    std::function<TRecoveryAnswer(const QString& path, bool canRestore)> AskToRecover;
    static inline std::function<TRecoveryAnswer(const QString& path, bool canRestore)>
        DefaultRecoveryAnswer;
    // Asks what to do with a recovery file that cannot be restored (reason says why). Tests
    // answer through the default, as for AskToRecover.
    std::function<TBrokenRecoveryAnswer(const QString& path, const QString& reason)>
        AskAboutBrokenRecovery;
    static inline std::function<TBrokenRecoveryAnswer(const QString& path, const QString& reason)>
        DefaultBrokenRecoveryAnswer;
    // How a broken recovery file is moved aside at start, when tests say (a full disk).
    static inline std::function<QString(const QString& path)> MoveRecoveryAside;
    // What to do when 上書き保存 finds its file changed on disk since this window read or
    // saved it.
    enum class TChangedFileAnswer { caOverwrite, caSaveAs, caCancel };
    std::function<TChangedFileAnswer(const QString& fileName)> AskAboutChangedFile;
    // Hands an address to the desktop; false when nothing could open it.
    std::function<bool(const QUrl&)> UrlOpener;

protected:
    void closeEvent(QCloseEvent* event) override;
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dropEvent(QDropEvent* event) override;

private:
    void TableChanged(const TTableChange& change) override;
    // While the output window is open it follows the table: one refresh once the events of
    // the current command have been handled, however many changes it made.
    void ScheduleOutputRefresh();
    // Opens the check's window with the findings of the table as it is.
    void actCheckExecute();
    // The check's findings again, once after a burst of changes, while its window is open.
    void ScheduleCheckRefresh();
    void GoToFinding(int col, int row);
    // 修正 in the check's window: the finding's repair as one step named after it, or, for the
    // headers/id preference, the preference turned on.
    void RepairFinding(const TRepair& repair);
    // Shows the current cell and row in the panel and the position in the status bar.
    void FollowCurrent();
    // Runs a user command: the open in-place editor's text goes into the table first, and a
    // failure stops the command and shows the error box.
    template <typename Command>
    void RunCommand(Command command);
    // The clipboard dialog, then its text into the table: whole, or with dataOnly the texts.
    void LoadFromClipboard(bool dataOnly);
    // What a load left out, in the error box; nothing for an empty message.
    void ShowLeftOut(const std::string& message);
    // Tells once what reading the quotes of lines showed. When the standard reading would have
    // given another table, the bar above the grid offers it: pouring the lines read that way
    // into layout (the table the reading replaced) as one step.
    void ShowQuoteFindings(const TQuoteFindings& quotes, std::vector<std::string> lines,
                           TDelimiterKind kind, TTableContent layout);
    void FitFirstStart();
    // Names a field's typing for the history: the same key while the focus stays in the field,
    // so that one visit is one step; for the side panel's fields, while the selection stays too.
    QString FieldVisitKey(const QString& field) const;
    QString PanelFieldKey(const QString& field) const;
    void CreateActions();
    void CreateMenus();
    // The standard shortcuts beside the accelerators; the menus show them.
    void AddStandardShortcuts(QAction* openItem);
    void CreateLayout();
    void CreatePreview();
    void ConnectPanel();
    bool ShowMergeWarning();
    QMessageBox::StandardButton ShowSaveQuestion();
    TRecoveryAnswer ShowRecoveryQuestion(const QString& path, bool canRestore);
    TBrokenRecoveryAnswer ShowBrokenRecoveryQuestion(const QString& path, const QString& reason);
    // The file the window's arguments name: the first, or the one after a leading "--".
    static QString FileArgument(const QStringList& arguments);
    // Notes fileName among the recent files; returns why that failed, "" when it did not.
    QString RememberRecentFile(const QString& fileName);
    // The same, a failure said in the status bar.
    void NoteRecentFile(const QString& fileName);
    // message, then more when there is more to say.
    static QString AlsoSaid(const QString& message, const QString& more);
    // A new table came in from fileName (empty: not from a file); saveFileName is where
    // 上書き保存 may write it.
    void TableLoaded(const QString& fileName, const QString& saveFileName,
                     bool fromClipboard = false);
    // Tells the recovery file where the table came from.
    void NoteOrigin();
    void UpdateTitle();
    QAction* MakeAction(const QString& caption, const QString& category,
                        void (TMainForm::*handler)());

    class TFormGeometry;

    TTableDocument FDocument;
    // Both go before the document does: they watch it.
    std::unique_ptr<TEditHistory> FHistory;
    std::unique_ptr<TRecoveryKeeper> FRecovery;
    // The side panel's 読み上げ; it watches the document too.
    std::unique_ptr<TReadAloud> FReadAloud;
    // What the file 上書き保存 writes to was when this window last read or wrote it.
    struct TFileStamp {
        bool Known = false;
        dev_t Device = 0;
        ino_t Inode = 0;
        off_t Size = 0;
        time_t Seconds = 0;
        long Nanoseconds = 0;
        bool operator==(const TFileStamp&) const = default;
    };
    static TFileStamp StampOf(const QString& fileName);
    TChangedFileAnswer ShowChangedFileQuestion(const QString& fileName);

    QString FFileName;
    QString FSaveFileName;
    TFileStamp FSaveStamp;
    bool FFromClipboard = false;
    // While a command runs the window waits with following the table until it has finished,
    // so that a handler of several steps never sees its own controls reset half-way.
    int FCommandDepth = 0;
    bool FFollowPending = false;
    bool FCheckPending = false;
    bool FOutputRefreshPending = false;
    unsigned FFieldVisit = 0;
    unsigned FPanelVisit = 0;
    const QWidget* FVisitedField = nullptr;
    // Merging asks first unless the user chose 「今後は確認しない」.
    bool FConfirmMerge = true;
    TMarkupWriter FMarkupWriter;
    std::unique_ptr<TRegManager> RegManager1;
    TOutputPreferences FPreferences;
};
