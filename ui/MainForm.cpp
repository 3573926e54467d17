#include "MainForm.h"

#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QCloseEvent>
#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFileDialog>
#include <QFileInfo>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QKeySequence>
#include <QLabel>
#include <QLineEdit>
#include <QMenuBar>
#include <QMessageBox>
#include <QMimeData>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QScreen>
#include <QStatusBar>
#include <QTabWidget>
#include <QTimer>
#include <QUrl>

#include <sys/stat.h>
#include <QVBoxLayout>

#include "AccessibilityCheck.h"
#include "ApplicationIdentity.h"
#include "WorkFile.h"
#include "TableOpener.h"
#include "PanelLink.h"
#include "CheckLink.h"
#include "AttributeForm.h"
#include "AttributeListEditor.h"
#include "CellProperties.h"
#include "CellRange.h"
#include "CheckForm.h"
#include "CheckRepair.h"
#include "ClipLoadForm.h"
#include "DeleteAttributeForm.h"
#include "DesktopOpener.h"
#include "EditHistory.h"
#include "ErrorBox.h"
#include "Files.h"
#include "GridClipboard.h"
#include "ManualPath.h"
#include "MarkupFiles.h"
#include "MarkupOutput.h"
#include "OutputForm.h"
#include "PreferenceForm.h"
#include "PreferenceStore.h"
#include "ExportSource.h"
#include "OutputFormatMenu.h"
#include "Preferences.h"
#include "PreviewDock.h"
#include "QuoteNotice.h"
#include "ReadAloud.h"
#include "RecentFileList.h"
#include "RecentFiles.h"
#include "RecoveryKeeper.h"
#include "RecoveryMarkup.h"
#include "RecoveryMarkupReader.h"
#include "RecoveryOffer.h"
#include "RegFiler.h"
#include "RowRoles.h"
#include "SelectedCellsPage.h"
#include "SelectedRowPage.h"
#include "StrColGrid.h"
#include "TableFiles.h"
#include "UiFonts.h"
#include "XmlName.h"

// The window's position and size as the settings read and write them.
class TMainForm::TFormGeometry : public TWindowGeometry {
public:
    explicit TFormGeometry(TMainForm& form) : FForm(form) {}
    int Width() const override { return FForm.width(); }
    int Height() const override { return FForm.height(); }
    int Left() const override { return FForm.x(); }
    int Top() const override { return FForm.y(); }
    void SetWidth(int width) override { FForm.resize(width, FForm.height()); }
    void SetHeight(int height) override { FForm.resize(FForm.width(), height); }
    void SetLeft(int left) override { FForm.move(left, FForm.y()); }
    void SetTop(int top) override { FForm.move(FForm.x(), top); }

private:
    TMainForm& FForm;
};

TMainForm::TMainForm(const QStringList& arguments, TUserQuestions* questions, QWidget* parent)
    : QMainWindow(parent),
      FOwnQuestions(questions ? nullptr
                              : std::make_unique<TDialogQuestions>(
                                    this,
                                    [this](const QUrl& url) {
                                        TErrorBox::Show(this, ManualNotShown(url.toLocalFile()));
                                    })),
      FQuestions(questions ? *questions : *FOwnQuestions),
      RegManager1(CreatePreferenceStore([this](const std::string& message) {
          TErrorBox::Show(this, QString::fromStdString(message));
      })) {
    setFont(JapaneseUiFont());
    setAcceptDrops(true);
    // A screen reader hears a status message as the status bar's new name: the messages are
    // where the window says what it did or refused without a box.
    connect(statusBar(), &QStatusBar::messageChanged, this,
            [this](const QString& message) { statusBar()->setAccessibleName(message); });
    FHistory = std::make_unique<TEditHistory>(FDocument);
    FRecovery = std::make_unique<TRecoveryKeeper>(
        FDocument, [this] { return FHistory->Modified(); },
        [this](const QString& message) { statusBar()->showMessage(message); });
    connect(FHistory.get(), &TEditHistory::ModifiedChanged, this, [this](bool modified) {
        setWindowModified(modified);
        // Back at the saved table: nothing to recover any more.
        if (!modified) {
            FRecovery->Remove();
        }
    });
    const auto say = [this](const QString& message) { statusBar()->showMessage(message); };
    const auto lastFolder = [this] { return RecentFiles->LastFolder(); };
    const auto remember = [this](const QString& fileName) { return RememberRecentFile(fileName); };
    FFile = std::make_unique<TWorkFile>(TWorkFile::TParts{*this, FDocument, *FHistory, FQuestions,
                                                          FPreferences, FMarkupWriter, remember,
                                                          lastFolder, say, [this] { FileChanged(); }});
    UpdateTitle();

    CreateActions();
    CreateLayout();
    CreatePreview();
    CreateMenus();
    OutputForm = new TOutputForm(this);
    CheckForm = new TCheckForm(this);
    ClipLoadForm = new TClipLoadForm(this);
    AttributeForm = new TAttributeForm(this);
    DeleteAttributeForm = new TDeleteAttributeForm(this);
    CreateParts();

    FDocument.AddListener(*this);
    TErrorBox::Run(this, [&] { LoadSettings(); });
    const bool restored = OfferRecovery();
    // The empty window starts with no role chosen; only the status bar shows where it is. The
    // messages of the restore and of opening the argument stay.
    UpdatePositionLabel();
    const QString file = FileArgument(arguments);
    const bool fileGiven = !file.isEmpty() && QFileInfo(file).exists();
    if (fileGiven && !restored) {
        TErrorBox::Run(this, [&] { OpenTableFile(file); });
    } else if (!file.isEmpty() && !fileGiven) {
        statusBar()->showMessage(
            QStringLiteral("ファイル %1 が見つかりません").arg(QDir::toNativeSeparators(file)));
    }
    if (fileGiven && restored) {
        // Opening it now would ask at once whether to throw the restored work away; it waits
        // one choice away instead.
        const QString unnoted = RememberRecentFile(QFileInfo(file).absoluteFilePath());
        statusBar()->showMessage(
            QStringLiteral(
                "復元した表を表示しています。%1 は開いていません（最近使ったファイルから開けます）")
                .arg(QDir::toNativeSeparators(file)) +
            (unnoted.isEmpty() ? QString() : QStringLiteral("。") + unnoted));
    }
}

QString TMainForm::FileArgument(const QStringList& arguments) {
    // "--" ends the options, as everywhere: what follows is a file even when it starts with "-".
    const qsizetype first = !arguments.isEmpty() && arguments.front() == QStringLiteral("--");
    return arguments.value(first);
}

QString TMainForm::RememberRecentFile(const QString& fileName) {
    // The list of recent files is a convenience: failing to keep it never undoes or interrupts
    // a load or a save, it is only said.
    try {
        RecentFiles->Add(fileName);
        return {};
    } catch (const std::exception& e) {
        return QStringLiteral("最近使ったファイルには記録できませんでした: %1")
            .arg(TErrorBox::MessageOf(e));
    }
}

TMainForm::~TMainForm() {
    FDocument.RemoveListener(*this);
    // The history and the recovery file go before the window's own parts do.
    FHistory->disconnect(this);
    // The grid, the side panel and the preview read the document: they go before it does. The
    // grid puts a text still in its editor into the table as it goes, through the panel's
    // link, which goes after it.
    delete takeCentralWidget();
    delete PreviewDock;
    delete FPanel;
    delete FCheck;
}

QAction* TMainForm::MakeAction(const QString& caption, const QString& category,
                               void (TMainForm::*handler)()) {
    auto* action = new QAction(caption, this);
    action->setProperty("category", category);
    if (handler) {
        connect(action, &QAction::triggered, this,
                [this, handler] { RunCommand([&] { (this->*handler)(); }); });
    }
    return action;
}

template <typename Command>
void TMainForm::RunCommand(Command command) {
    ++FCommandDepth;
    FHistory->BeginAction();
    TErrorBox::Run(this, [&] {
        gTable->CommitEditor();
        command();
    });
    FHistory->EndAction();
    if (--FCommandDepth == 0 && FFollowPending) {
        FFollowPending = false;
        TErrorBox::Run(this, [&] { FollowCurrent(); });
    }
}

void TMainForm::RunLater(const std::function<void()>& command) {
    RunCommand(command);
}

void TMainForm::CreateActions() {
    const QString file = QStringLiteral("ファイル");
    const QString edit = QStringLiteral("編集");
    actOpen = MakeAction(QStringLiteral("読み込み(&O)"), file, &TMainForm::actOpenExecute);
    actSave = MakeAction(QStringLiteral("上書き保存(&S)"), file, &TMainForm::actSaveExecute);
    actUndo = FHistory->UndoAction();
    actRedo = FHistory->RedoAction();
    for (QAction* action : {actUndo, actRedo}) {
        action->setProperty("category", edit);
    }
    connect(actUndo, &QAction::triggered, this, [this] { RunCommand([&] { actUndoExecute(); }); });
    connect(actRedo, &QAction::triggered, this, [this] { RunCommand([&] { actRedoExecute(); }); });
    // Every item of the edit menu has an access key, so that the keyboard reaches each one
    // without counting. The grid's structure commands act at the current cell.
    using TAt = void (*)(TTableDocument&, int col, int row);
    const struct {
        QAction*& Action;
        const char* Caption;
        TAt Command;
    } structure[] = {
        {actDeleteRow, "行の削除(&W)", [](TTableDocument& d, int, int r) { d.DeleteRow(r); }},
        {actDeleteCol, "列の削除(&L)", [](TTableDocument& d, int c, int) { d.DeleteCol(c); }},
        {actInsertRow, "行の挿入(&N)", [](TTableDocument& d, int, int r) { d.InsertRow(r); }},
        {actInsertCol, "列の挿入(&I)", [](TTableDocument& d, int c, int) { d.InsertCol(c); }},
        {actInsertRowBelow, "行を下に挿入(&B)",
         [](TTableDocument& d, int, int r) { d.InsertRowBelow(r); }},
        {actInsertColRight, "列を右に挿入(&G)",
         [](TTableDocument& d, int c, int) { d.InsertColRight(c); }},
        {actDeleteCell, "セルを削除して左詰め(&E)",
         [](TTableDocument& d, int c, int r) { d.DeleteCell(c, r); }},
        {actInsertCell, "セルを挿入して右詰め(&S)",
         [](TTableDocument& d, int c, int r) { d.InsertCell(c, r); }},
        {actConcat, "左のセルに続ける(&J)",
         [](TTableDocument& d, int c, int r) { d.ConcatCell(c, r); }},
    };
    for (const auto& [action, caption, at] : structure) {
        action = MakeAction(QString::fromUtf8(caption), edit, nullptr);
        connect(action, &QAction::triggered, this, [this, at = at] {
            RunCommand([&] { at(FDocument, FDocument.Grid().Col(), FDocument.Grid().Row()); });
        });
    }
    actEditMode = MakeAction(QStringLiteral("セル内テキストの編集(&M)"), edit,
                             &TMainForm::actEditModeExecute);
    actEditMode->setCheckable(true);
    actFitColumns =
        MakeAction(QStringLiteral("列幅を合わせる(&F)"), edit, &TMainForm::actFitColumnsExecute);
    actCut = MakeAction(QStringLiteral("切り取り(&T)"), edit, &TMainForm::actCutExecute);
    actCopy = MakeAction(QStringLiteral("コピー(&C)"), edit, &TMainForm::actCopyExecute);
    actPaste = MakeAction(QStringLiteral("貼り付け(&P)"), edit, &TMainForm::actPasteExecute);
    actClearCells =
        MakeAction(QStringLiteral("内容の削除(&D)"), edit, &TMainForm::actClearCellsExecute);

    C1 = MakeAction(QStringLiteral("クリップボードから(&C)"), file, &TMainForm::C1Click);
    actPourFile =
        MakeAction(QStringLiteral("ファイルから(&F)..."), file, &TMainForm::actPourFileExecute);
    actPourClipboard = MakeAction(QStringLiteral("クリップボードから(&C)..."), file,
                                  &TMainForm::actPourClipboardExecute);
    S2 = MakeAction(QStringLiteral("ファイルに保存(&A)"), file, &TMainForm::S1Click);
    Show1 = MakeAction(QStringLiteral("表示(&V)"), file, &TMainForm::Show1Click);
    N6 = MakeAction(QStringLiteral("クリップボードへ(&C)"), file, &TMainForm::N6Click);
    actCheck =
        MakeAction(QStringLiteral("アクセシビリティ検査(&K)"), file, &TMainForm::actCheckExecute);
    Exit1 = MakeAction(QStringLiteral("終了(&X)"), file, &TMainForm::Exit1Click);
    H1 = MakeAction(QStringLiteral("マニュアル(&H)"), QString(), &TMainForm::H1Click);
    O2 = MakeAction(QStringLiteral("設定(&O)"), QString(), &TMainForm::O2Click);
}

void TMainForm::CreateMenus() {
    QMenu* fileMenu = menuBar()->addMenu(QStringLiteral("ファイル(&F)"));
    // The menu item shows its own caption; the action keeps the one of the action list.
    QAction* openItem = fileMenu->addAction(QStringLiteral("ファイルを開く(&O)"));
    connect(openItem, &QAction::triggered, actOpen, &QAction::trigger);
    AddStandardShortcuts(openItem);
    QMenu* loadMenu = fileMenu->addMenu(QStringLiteral("読み込み(&L)"));
    loadMenu->addAction(C1);
    QMenu* pourMenu = loadMenu->addMenu(QStringLiteral("データだけを読み込む(&D)"));
    pourMenu->addAction(actPourFile);
    pourMenu->addAction(actPourClipboard);
    fileMenu->addAction(actSave);
    fileMenu->addAction(S2);
    QMenu* outputMenu = fileMenu->addMenu(QStringLiteral("出力(&W)"));
    outputMenu->addAction(Show1);
    outputMenu->addAction(N6);
    outputMenu->addAction(actPreview);
    outputMenu->addAction(actCheck);
    FFormatMenu = std::make_unique<TOutputFormatMenu>(
        *outputMenu->addMenu(QStringLiteral("形式(&F)")), [this] { return FPreferences; },
        [this](const TOutputPreferences& preferences) {
            RunCommand([&] {
                FPreferences = preferences;
                PreferencesChanged();
            });
        });
    fileMenu->addSeparator();
    QMenu* recentMenu = fileMenu->addMenu(QStringLiteral("最近使ったファイル(&R)"));
    ConfigureRecentFilesItem(*RegManager1);
    TRecoveryOffer::ConfigureStore(*RegManager1);
    RecentFiles = new TRecentFiles(*RegManager1, *recentMenu, *this);
    connect(RecentFiles, &TRecentFiles::OpenRequested, this,
            [this](const QString& path) { RunCommand([&] { OpenTableFile(path); }); });
    connect(RecentFiles, &TRecentFiles::Removed, this, [this](const QString& path) {
        statusBar()->showMessage(
            QStringLiteral("%1 が見つからないため、最近使ったファイルの一覧から外しました")
                .arg(QDir::toNativeSeparators(path)));
    });
    fileMenu->addSeparator();
    fileMenu->addAction(Exit1);

    // Added commands follow the specified ones.
    const QList<QAction*> editing = {
        actUndo,      actRedo, nullptr,       actDeleteCol,  actDeleteRow,      actInsertCol,
        actInsertRow, nullptr, actInsertCell, actDeleteCell, actConcat,         nullptr,
        actEditMode,  nullptr, actFitColumns, nullptr,       actInsertRowBelow, actInsertColRight,
        nullptr,      actCut,  actCopy,       actPaste,      actClearCells};
    QMenu* editMenu = menuBar()->addMenu(QStringLiteral("編集(&E)"));
    PopupMenu1 = new QMenu(this);
    for (QAction* action : editing) {
        if (action) {
            editMenu->addAction(action);
            PopupMenu1->addAction(action);
        } else {
            editMenu->addSeparator();
            PopupMenu1->addSeparator();
        }
    }

    QMenu* helpMenu = menuBar()->addMenu(QStringLiteral("ヘルプ(&H)"));
    helpMenu->addAction(H1);
    helpMenu->addAction(O2);

    gTable->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(gTable, &QWidget::customContextMenuRequested, this,
            [this](const QPoint& at) { PopupMenu1->popup(gTable->viewport()->mapToGlobal(at)); });
}

void TMainForm::AddStandardShortcuts(QAction* openItem) {
    openItem->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_O));
    actSave->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_S));
    S2->setShortcut(QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_S));
    N6->setShortcut(QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_C));
    actEditMode->setShortcut(QKeySequence(Qt::Key_F2));
    // The range commands belong to the grid: in a field of the side panel or in the cell's
    // editor the same keys cut, copy, paste and delete its own text.
    const std::pair<QAction*, QKeySequence> rangeKeys[] = {
        {actCut, QKeySequence::Cut},
        {actCopy, QKeySequence::Copy},
        {actPaste, QKeySequence::Paste},
        {actClearCells, QKeySequence(Qt::Key_Delete)},
    };
    for (const auto& [action, keys] : rangeKeys) {
        action->setShortcut(keys);
        action->setShortcutContext(Qt::WidgetWithChildrenShortcut);
        gTable->addAction(action);
    }
    Exit1->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_Q));
}

void TMainForm::CreateLayout() {
    auto* central = new QWidget(this);
    auto* layout = new QHBoxLayout(central);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);

    gTable = new TStrColGrid(FDocument.ViewState(), central);
    gTable->SetTextEditedHandler([this](int col, int row, std::string text) {
        // One visit of the cell's editor is one step, even when a command put its text in
        // half-way.
        struct TAction {
            TEditHistory& History;
            explicit TAction(TEditHistory& history) : History(history) { History.BeginAction(); }
            ~TAction() { History.EndAction(); }
        } action(*FHistory);
        FHistory->MergeKey(FPanel->FieldVisitKey(QStringLiteral("text %1 %2").arg(col).arg(row)));
        FDocument.SetCellText(col, row, std::move(text));
    });
    // A cell under a merge shows an arrow and is never written: typed text would vanish.
    gTable->SetEditGuard([this](int col, int row) {
        const TTableCell* cell = FindCell(FDocument, col, row);
        return !cell || cell->Cover == TCellCover::ccNone;
    });
    gTable->SetOptions({TGridOption::goFixedVertLine, TGridOption::goFixedHorzLine,
                        TGridOption::goVertLine, TGridOption::goHorzLine,
                        TGridOption::goRangeSelect, TGridOption::goColSizing,
                        TGridOption::goAlwaysShowEditor});
    gTable->SetImeMode(TImeMode::imClose);
    gTable->SetNumbered(true);
    // th, em and links are seen in the grid, without the preview.
    gTable->TextMarks = [this](int col, int row) {
        const TTableCell* cell = FindCell(FDocument, col, row);
        return cell ? TSCGTextMarks{cell->Th, cell->Em, !cell->Href().empty()} : TSCGTextMarks{};
    };
    auto* gridColumn = new QVBoxLayout;
    gridColumn->setContentsMargins(0, 0, 0, 0);
    gridColumn->setSpacing(0);
    QuoteNotice = new TQuoteNotice(central);
    gridColumn->addWidget(QuoteNotice);
    gridColumn->addWidget(gTable, 1);
    layout->addLayout(gridColumn, 1);

    PageControl1 = new QTabWidget(central);
    PageControl1->setFixedWidth(280);
    tbsSelectedCells = new TSelectedCellsPage;
    TabSheet3 = new TSelectedRowPage;
    PageControl1->addTab(tbsSelectedCells, QStringLiteral("選択セル"));
    PageControl1->addTab(TabSheet3, QStringLiteral("選択行"));
    layout->addWidget(PageControl1);

    setCentralWidget(central);
    setStatusBar(new QStatusBar(this));
    lblPosition = new QLabel;
    statusBar()->addWidget(lblPosition, 1);
}

void TMainForm::CreatePreview() {
    ConfigureWindowLayoutItems(*RegManager1);
    PreviewDock = new TPreviewDock(
        FDocument, [this] { return FPreferences; }, this);
    addDockWidget(Qt::BottomDockWidgetArea, PreviewDock);
    PreviewDock->hide();
    actPreview = PreviewDock->toggleViewAction();
    actPreview->setText(QStringLiteral("プレビュー(&P)"));
    actPreview->setShortcut(QKeySequence(Qt::Key_F5));
    actPreview->setProperty("category", QStringLiteral("ファイル"));
    connect(gTable, &TStrColGrid::SelectionMoved, PreviewDock, &TPreviewDock::FollowCurrent);
    connect(PreviewDock, &TPreviewDock::CellClicked, this, [this](int col, int row) {
        RunCommand([&] { FDocument.ViewState().SetCurrent(col, row); });
        PreviewDock->FollowCurrent();
    });
}

void TMainForm::CreateParts() {
    const auto say = [this](const QString& message) { statusBar()->showMessage(message); };
    const auto later = [this](const std::function<void()>& command) { RunLater(command); };
    FOpener = std::make_unique<TTableOpener>(TTableOpener::TParts{
        *this, FDocument, *FHistory, FPreferences, FQuestions, *FFile, FMarkupWriter, *ClipLoadForm,
        *QuoteNotice,
        [this](const QString& fileName, const QString& saveFileName, bool fromClipboard) {
            TableLoaded(fileName, saveFileName, fromClipboard);
        },
        [this](const QString& fileName) { return RememberRecentFile(fileName); },
        [this] { return RecentFiles->LastFolder(); }, say, later});
    FCheck = new TCheckLink({*this, FDocument, *FHistory, FPreferences, *CheckForm, later,
                             [this] { PreferencesChanged(); }, say,
                             [this] { gTable->setFocus(); }},
                            this);
    FPanel = new TPanelLink({*this, FDocument, *FHistory, FQuestions, *tbsSelectedCells, *TabSheet3,
                             *AttributeForm, *DeleteAttributeForm, later,
                             [this] { return ConfirmMerge(); }, [this] { gTable->setFocus(); }},
                            this);
    FReadAloud = std::make_unique<TReadAloud>(
        FDocument, [this] { return FPreferences; }, *tbsSelectedCells);
    connect(gTable, &TStrColGrid::SelectionMoved, FReadAloud.get(), &TReadAloud::Refresh);
    connect(gTable, &TStrColGrid::Click, this,
            [this] { TErrorBox::Run(this, [&] { gTableClick(); }); });
    // The panel and the status bar follow every move of the current cell, not only clicks.
    connect(gTable, &TStrColGrid::SelectionMoved, this,
            [this] { TErrorBox::Run(this, [&] { FollowCurrent(); }); });
    connect(gTable, &TStrColGrid::PastLastRow, this, [this] {
        statusBar()->showMessage(QStringLiteral(
            "最後の行です。行を足すには「編集」の「行を下に挿入」(Alt+E, B) を選んでください"));
    });
    connect(gTable, &TStrColGrid::Failure, this,
            [this](const QString& message) { TErrorBox::Show(this, message); });
}

void TMainForm::actOpenExecute() {
    FOpener->Open();
}

void TMainForm::OpenTableFile(const QString& fileName) {
    FOpener->OpenFile(fileName);
}

void TMainForm::C1Click() {
    FOpener->FromClipboard(false);
}

void TMainForm::actPourClipboardExecute() {
    FOpener->FromClipboard(true);
}

void TMainForm::actPourFileExecute() {
    FOpener->PourFile();
}

void TMainForm::TableLoaded(const QString& fileName, const QString& saveFileName,
                            bool fromClipboard) {
    QuoteNotice->Clear();
    FRecovery->Remove();
    FFile->Loaded(fileName, saveFileName, fromClipboard);
    gTable->FitOpenedColumns();
    gTable->FitOpenedRows();
    // The keys go on where the table is: left in a control of the side panel, the first arrow
    // pressed would change a row's role instead of moving in the grid.
    gTable->setFocus();
}

void TMainForm::FileChanged() {
    FRecovery->SetOrigin(FFile->Origin());
    UpdateTitle();
}

void TMainForm::UpdateTitle() {
    const QString name = ProgramTitle();
    const QString& fileName = FFile->FileName();
    // The mark goes in front without a file, so that the title still ends with the program's
    // name (the desktop adds it to titles that do not).
    setWindowTitle(fileName.isEmpty()
                       ? QStringLiteral("[*]") + name
                       : QStringLiteral("%1[*] - %2").arg(QFileInfo(fileName).fileName(), name));
    setWindowFilePath(fileName);
    setWindowModified(FHistory->Modified());
}

QString TMainForm::MarkupText() {
    if (FPreferences.Format != TExportFormat::efHtml) {
        const TExportBytes exported = ExportBytes(FDocument, FPreferences);
        // Never silent: what a format could not keep is said each time the text is made.
        if (const QString notes = ExportNotesText(exported.Notes); !notes.isEmpty()) {
            statusBar()->showMessage(notes);
        }
        return QString::fromStdString(exported.Bytes);
    }
    return QString::fromStdString(FMarkupWriter.GetMarkupText(FDocument, FPreferences));
}

QString TMainForm::OutputText() {
    QString text = MarkupText();
    text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    return text;
}

void TMainForm::Show1Click() {
    OutputForm->ShowText(OutputText());
}

void TMainForm::ScheduleOutputRefresh() {
    if (FOutputRefreshPending || !OutputForm->isVisible()) {
        return;
    }
    FOutputRefreshPending = true;
    QTimer::singleShot(0, this, [this] {
        FOutputRefreshPending = false;
        if (!OutputForm->isVisible()) {
            return;
        }
        // A box on every keystroke of a half-typed element name would be worse than a window
        // that says it shows an older table.
        try {
            OutputForm->ReplaceText(OutputText());
        } catch (const std::exception& e) {
            OutputForm->MarkOutOfDate(TErrorBox::MessageOf(e));
        }
    });
}

void TMainForm::N6Click() {
    const QString text = MarkupText();
    Clipboard().setText(text);
}

QClipboard& TMainForm::Clipboard() {
    QClipboard* clipboard = QApplication::clipboard();
    if (!clipboard) {
        throw std::runtime_error("クリップボードを開くことができません");
    }
    return *clipboard;
}

QString TMainForm::SuggestedSaveName() const {
    return FFile->SuggestedSaveName();
}

std::unique_ptr<QFileDialog> TMainForm::MakeSaveDialog() {
    return FFile->MakeSaveDialog();
}

void TMainForm::S1Click() {
    FFile->SaveAs();
}

bool TMainForm::SaveTo(const QString& fileName) {
    const bool saved = FFile->SaveTo(fileName);
    if (saved) {
        FRecovery->Remove();
    }
    return saved;
}

void TMainForm::actSaveExecute() {
    FFile->Save();
}

const QString& TMainForm::SaveFileName() const {
    return FFile->SaveFileName();
}

bool TMainForm::MayDiscardChanges() {
    return FFile->MayDiscardChanges();
}

bool TMainForm::OfferRecovery() {
    TRecoveryOffer offer(
        FDocument, *RegManager1, FQuestions,
        {[this](const QString& message) { statusBar()->showMessage(message); },
         [this](const QString& message) { TErrorBox::Show(this, message); }},
        [this](const TRecoveryOrigin& origin, const QString& file) {
            // The file 上書き保存 wrote goes on being the target while it is still a file
            // there: it was only ever one that saving may replace.
            const QString save = QString::fromStdString(origin.SaveFileName);
            TableLoaded(QString::fromStdString(origin.FileName),
                        !save.isEmpty() && QFileInfo(save).isFile() ? save : QString(),
                        origin.Clipboard);
            // Unsaved work again, kept by this window's recovery file from now on: the file it
            // came from becomes that file, so no moment passes without a copy on disk.
            FHistory->MarkUnsaved();
            FRecovery->Adopt(file);
            FRecovery->WriteNow();
        });
    return offer.Offer();
}

void TMainForm::actUndoExecute() {
    FHistory->Undo();
}

void TMainForm::actRedoExecute() {
    FHistory->Redo();
}

void TMainForm::Exit1Click() {
    close();
}

void TMainForm::actEditModeExecute() {
    const TGridOptions options = FDocument.Grid().Options();
    gTable->SetOptions(actEditMode->isChecked() ? options.With(TGridOption::goEditing)
                                                : options.Without(TGridOption::goEditing));
}

void TMainForm::actFitColumnsExecute() {
    gTable->FitColumnsToContents();
}

QString TMainForm::ManualNotShown(const QString& path) {
    return QStringLiteral(
               "マニュアルを表示するプログラムを起動できませんでした。\n"
               "マニュアルはここにあります: %1")
        .arg(QDir::toNativeSeparators(path));
}

void TMainForm::H1Click() {
    const QString path = ManualPath(QCoreApplication::applicationDirPath());
    // When nothing can show it (no opener, no browser), the user is told where to open it by
    // hand: at once when no opener starts, or when the opener reports its failure.
    if (!FQuestions.OpenUrl(QUrl::fromLocalFile(path))) {
        throw std::runtime_error(ManualNotShown(path).toStdString());
    }
}

void TMainForm::O2Click() {
    TPreferenceForm dialog(this);
    dialog.Fill(FPreferences);
    dialog.cbConfirmMerge->setChecked(FConfirmMerge);
    if (FQuestions.RunDialog(dialog) != QDialog::Accepted) {
        return;
    }
    FPreferences = dialog.Apply(FPreferences);
    if (dialog.cbConfirmMerge->isChecked() != FConfirmMerge) {
        FConfirmMerge = dialog.cbConfirmMerge->isChecked();
        WriteConfirmMerge(*RegManager1, FConfirmMerge);
    }
    PreferencesChanged();
}

void TMainForm::PreferencesChanged() {
    // Stored at once: a crash later in the run must not take the choices with it.
    TErrorBox::Run(this, [&] { SaveOutputPreferences(*RegManager1, FPreferences); });
    ScheduleOutputRefresh();
    FCheck->ScheduleRefresh();
    PreviewDock->PreferencesChanged();
    FReadAloud->Refresh();
}

void TMainForm::actCheckExecute() {
    FCheck->Show();
}

void TMainForm::LoadSettings() {
    TFormGeometry geometry(*this);
    const bool sizeStored = !RegManager1->Filer("Width").ReadValue("Main", "Width", "").empty() ||
                            !RegManager1->Filer("Height").ReadValue("Main", "Height", "").empty();
    ::LoadSettings(*RegManager1, geometry, FPreferences);
    if (!sizeStored) {
        FitFirstStart();
    }
    const TWindowLayout layout = ReadWindowLayout(*RegManager1);
    const QByteArray state(reinterpret_cast<const char*>(layout.DockState.data()),
                           static_cast<qsizetype>(layout.DockState.size()));
    if (!state.isEmpty()) {
        restoreState(state);
    }
    PreviewDock->setVisible(layout.PreviewVisible);
    FConfirmMerge = ReadConfirmMerge(*RegManager1);
    const auto bytes = [](const std::vector<std::uint8_t>& stored) {
        return QByteArray(reinterpret_cast<const char*>(stored.data()),
                          static_cast<qsizetype>(stored.size()));
    };
    if (!layout.OutputGeometry.empty()) {
        OutputForm->restoreGeometry(bytes(layout.OutputGeometry));
    }
    if (!layout.CheckGeometry.empty()) {
        CheckForm->RestoreGeometry(bytes(layout.CheckGeometry));
    }
}

void TMainForm::FitFirstStart() {
    // The first-run size of the settings leaves the grid some 70 pixels wide beside the panel:
    // a first start shows the grid and the panel together, as far as the screen allows.
    const QScreen* screen = this->screen() ? this->screen() : QGuiApplication::primaryScreen();
    const QRect room = screen ? screen->availableGeometry() : QRect(0, 0, 1024, 768);
    const QSize size = QSize(1000, 680).boundedTo(room.size());
    resize(size);
    move(room.left() + (room.width() - size.width()) / 2,
         room.top() + (room.height() - size.height()) / 2);
}

void TMainForm::SaveSettings() {
    const TFormGeometry geometry(*this);
    ::SaveSettings(*RegManager1, geometry, FPreferences);
    const QByteArray state = saveState();
    const QByteArray output = OutputForm->saveGeometry();
    const QByteArray check = CheckForm->SizeSettled() ? CheckForm->saveGeometry() : QByteArray();
    WriteWindowLayout(*RegManager1, {PreviewDock->isVisible(),
                                     {state.begin(), state.end()},
                                     {output.begin(), output.end()},
                                     {check.begin(), check.end()}});
}

void TMainForm::closeEvent(QCloseEvent* event) {
    gTable->CommitEditor();
    if (!MayDiscardChanges()) {
        event->ignore();
        return;
    }
    TErrorBox::Run(this, [&] { SaveSettings(); });
    OutputForm->hide();
    FRecovery->Remove();
    event->accept();
}

void TMainForm::showEvent(QShowEvent* event) {
    QMainWindow::showEvent(event);
    // A message given while the window was being made is drawn under the position once the
    // window shows; given again, it covers the position as every message does.
    const QString message = statusBar()->currentMessage();
    if (!message.isEmpty()) {
        // The same message again would be taken for no change.
        statusBar()->clearMessage();
        statusBar()->showMessage(message);
    }
}

void TMainForm::dragEnterEvent(QDragEnterEvent* event) {
    if (event->mimeData()->hasUrls()) {
        event->acceptProposedAction();
    }
}

void TMainForm::dropEvent(QDropEvent* event) {
    const QList<QUrl> urls = event->mimeData()->urls();
    if (urls.isEmpty() || !urls.front().isLocalFile()) {
        return;
    }
    event->acceptProposedAction();
    const QString path = urls.front().toLocalFile();
    RunCommand([&] { OpenTableFile(path); });
}

void TMainForm::actCopyExecute() {
    Clipboard().setMimeData(
        TGridClipboard::RangeData(FDocument, FDocument.Grid().Selection(), FPreferences).release());
}

void TMainForm::actCutExecute() {
    actCopyExecute();
    FHistory->NameAction(QStringLiteral("切り取り"));
    FDocument.ClearTexts(FDocument.Grid().Selection());
}

void TMainForm::actClearCellsExecute() {
    FDocument.ClearTexts(FDocument.Grid().Selection());
}

void TMainForm::actPasteExecute() {
    const QString text = Clipboard().text();
    if (text.isEmpty()) {
        statusBar()->showMessage(
            QStringLiteral("クリップボードに文字列がないため、貼り付けませんでした"));
        return;
    }
    const int col = FDocument.Grid().Col();
    const int row = FDocument.Grid().Row();
    const TSplitTable data = SplitRangeText(text.toStdString());
    const std::vector<TCoveredText> covered = FDocument.PasteTexts(col, row, data);
    // As in spreadsheets the pasted range ends up selected, its top-left cell current.
    FDocument.ViewState().SelectRange(col + std::max(data.MaxFields, 1) - 1,
                                      row + static_cast<int>(data.Rows.size()) - 1, col, row);
    TTableOpener::ShowLeftOut(*this, CoveredTextMessage(covered));
}

void TMainForm::TableChanged(const TTableChange& change) {
    // Marks drawn in the grid change without a text changing.
    gTable->viewport()->update();
    // Read again after other changes, the text would throw them away.
    QuoteNotice->Clear();
    FRecovery->TableChanged();
    ScheduleOutputRefresh();
    FCheck->ScheduleRefresh();
    if (change.Command == TTableCommand::tcText) {
        // A typed text shows nowhere in the panel.
        ShowPosition();
    } else if (FCommandDepth > 0) {
        FFollowPending = true;
    } else {
        FollowCurrent();
    }
}

void TMainForm::FollowCurrent() {
    gTableClick();
    ShowPosition();
}

void TMainForm::ShowPosition() {
    // A move replaces whatever message was shown.
    statusBar()->clearMessage();
    UpdatePositionLabel();
}

void TMainForm::UpdatePositionLabel() {
    lblPosition->setText(PositionText());
}

QString TMainForm::PositionText() const {
    const TGridData& grid = FDocument.Grid();
    return QStringLiteral("行 %1, 列 %2（%3 行 × %4 列）")
        .arg(grid.Row())
        .arg(grid.Col())
        .arg(grid.RowCount() - 1)
        .arg(grid.ColCount() - 1);
}

void TMainForm::gTableClick() {
    FPanel->ShowCurrent();
}

void TMainForm::spdThClick(QObject* sender) {
    FPanel->PropertyEdited(sender);
}

void TMainForm::lAttributesStringsChange() {
    FPanel->AttributesEdited();
}

void TMainForm::btnSetAttributeClick() {
    FPanel->SetAttribute();
}

void TMainForm::btnDeleteAttributeClick() {
    FPanel->DeleteAttributes();
}

bool TMainForm::ConfirmMerge() {
    if (!FConfirmMerge) {
        return true;
    }
    bool dontAskAgain = false;
    if (!FQuestions.ConfirmMerge(dontAskAgain)) {
        return false;
    }
    if (dontAskAgain) {
        FConfirmMerge = false;
        WriteConfirmMerge(*RegManager1, false);
        statusBar()->showMessage(QStringLiteral(
            "今後、結合の前に確認しません。「ヘルプ」の「設定」の「編集」で元に戻せます"));
    }
    return true;
}

void TMainForm::btnSpanClick() {
    FPanel->Merge();
}

void TMainForm::btnUnspanClick() {
    FPanel->Unmerge();
}

void TMainForm::spdCaptionClick() {
    FPanel->CaptionChosen();
}

void TMainForm::spdTheadClick() {
    FPanel->TheadChosen();
}

void TMainForm::ApplyRowKind() {
    FPanel->ApplyRowKind();
}
