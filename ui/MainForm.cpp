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

TMainForm::TMainForm(const QStringList& arguments, QWidget* parent)
    : QMainWindow(parent), RegManager1(CreatePreferenceStore([this](const std::string& message) {
          TErrorBox::Show(this, QString::fromStdString(message));
      })) {
    setFont(JapaneseUiFont());
    setAcceptDrops(true);
    RunDialog = [](QDialog& dialog) { return dialog.exec(); };
    ConfirmMerge = [this] { return ShowMergeWarning(); };
    AskToSave = [this] { return ShowSaveQuestion(); };
    AskToRecover = DefaultRecoveryAnswer
                       ? DefaultRecoveryAnswer
                       : [this](const QString& path, bool canRestore) {
                             return ShowRecoveryQuestion(path, canRestore);
                         };
    AskAboutChangedFile = [this](const QString& fileName) {
        return ShowChangedFileQuestion(fileName);
    };
    AskAboutBrokenRecovery = DefaultBrokenRecoveryAnswer
                                 ? DefaultBrokenRecoveryAnswer
                                 : [this](const QString& path, const QString& reason) {
                                       return ShowBrokenRecoveryQuestion(path, reason);
                                   };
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
    UpdateTitle();
    auto* opener = new TDesktopOpener(this);
    UrlOpener = [opener](const QUrl& url) { return opener->Open(url); };
    connect(opener, &TDesktopOpener::Failed, this,
            [this](const QUrl& url) { TErrorBox::Show(this, ManualNotShown(url.toLocalFile())); });

    CreateActions();
    CreateLayout();
    CreatePreview();
    CreateMenus();
    OutputForm = new TOutputForm(this);
    CheckForm = new TCheckForm(this);
    connect(CheckForm, &TCheckForm::GoToCell, this,
            [this](int col, int row) { RunCommand([&] { GoToFinding(col, row); }); });
    connect(CheckForm, &TCheckForm::RepairChosen, this, [this](const TFinding& finding) {
        RunCommand([&] { RepairFinding(finding.Repair); });
    });
    ClipLoadForm = new TClipLoadForm(this);
    AttributeForm = new TAttributeForm(this);
    DeleteAttributeForm = new TDeleteAttributeForm(this);
    ConnectPanel();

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
        statusBar()->showMessage(AlsoSaid(
            QStringLiteral(
                "復元した表を表示しています。%1 は開いていません（最近使ったファイルから開けます）")
                .arg(QDir::toNativeSeparators(file)),
            RememberRecentFile(QFileInfo(file).absoluteFilePath())));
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

void TMainForm::NoteRecentFile(const QString& fileName) {
    const QString failure = RememberRecentFile(fileName);
    if (!failure.isEmpty()) {
        statusBar()->showMessage(failure);
    }
}

QString TMainForm::AlsoSaid(const QString& message, const QString& more) {
    return more.isEmpty() ? message : message + QStringLiteral("。") + more;
}

TMainForm::~TMainForm() {
    // The window's parts go below; the focus leaving them is nothing to count.
    disconnect(qApp, nullptr, this, nullptr);
    FDocument.RemoveListener(*this);
    // The history and the recovery file go before the window's own parts do.
    FHistory->disconnect(this);
    // The grid, the side panel and the preview read the document: they go before it does.
    delete takeCentralWidget();
    delete PreviewDock;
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
    // without counting.
    actDeleteRow =
        MakeAction(QStringLiteral("行の削除(&W)"), edit, &TMainForm::actDeleteRowExecute);
    actDeleteCol =
        MakeAction(QStringLiteral("列の削除(&L)"), edit, &TMainForm::actDeleteColExecute);
    actEditMode = MakeAction(QStringLiteral("セル内テキストの編集(&M)"), edit,
                             &TMainForm::actEditModeExecute);
    actEditMode->setCheckable(true);
    actInsertRow =
        MakeAction(QStringLiteral("行の挿入(&N)"), edit, &TMainForm::actInsertRowExecute);
    actInsertCol =
        MakeAction(QStringLiteral("列の挿入(&I)"), edit, &TMainForm::actInsertColExecute);
    actInsertRowBelow =
        MakeAction(QStringLiteral("行を下に挿入(&B)"), edit, &TMainForm::actInsertRowBelowExecute);
    actInsertColRight =
        MakeAction(QStringLiteral("列を右に挿入(&G)"), edit, &TMainForm::actInsertColRightExecute);
    actDeleteCell = MakeAction(QStringLiteral("セルを削除して左詰め(&E)"), edit,
                               &TMainForm::actDeleteCellExecute);
    actInsertCell = MakeAction(QStringLiteral("セルを挿入して右詰め(&S)"), edit,
                               &TMainForm::actInsertCellExecute);
    actConcat =
        MakeAction(QStringLiteral("左のセルに続ける(&J)"), edit, &TMainForm::actConcatExecute);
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
        FHistory->MergeKey(FieldVisitKey(QStringLiteral("text %1 %2").arg(col).arg(row)));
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

void TMainForm::ConnectPanel() {
    // Each time the focus moves, the cell editor's typing starts a new step; a field of the
    // side panel's, once the focus has left the field (a list's own item editors are in it).
    connect(qApp, &QApplication::focusChanged, this,
            [this, list = static_cast<const QWidget*>(tbsSelectedCells->lAttributes)](
                QWidget*, QWidget* now) {
                ++FFieldVisit;
                const QWidget* field = now;
                for (const QWidget* w = now; w; w = w->parentWidget()) {
                    if (w == list) {
                        field = w;
                        break;
                    }
                }
                if (field != FVisitedField) {
                    FVisitedField = field;
                    ++FPanelVisit;
                }
            });
    FReadAloud = std::make_unique<TReadAloud>(
        FDocument, [this] { return FPreferences; }, *tbsSelectedCells);
    connect(gTable, &TStrColGrid::SelectionMoved, FReadAloud.get(), &TReadAloud::Refresh);
    // Every handler runs as a command: a failure stops it and shows the error box.
    const auto command = [this](void (TMainForm::*handler)()) {
        return [this, handler] { RunCommand([&] { (this->*handler)(); }); };
    };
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

    connect(tbsSelectedCells, &TSelectedCellsPage::PropertyEdited, this,
            [this](QObject* sender) { RunCommand([&] { spdThClick(sender); }); });
    connect(tbsSelectedCells, &TSelectedCellsPage::AttributesEdited, this,
            command(&TMainForm::lAttributesStringsChange));
    connect(tbsSelectedCells->btnSpan, &QPushButton::clicked, this,
            command(&TMainForm::btnSpanClick));
    connect(tbsSelectedCells->btnUnspan, &QPushButton::clicked, this,
            command(&TMainForm::btnUnspanClick));
    connect(tbsSelectedCells->btnSetAttribute, &QPushButton::clicked, this,
            command(&TMainForm::btnSetAttributeClick));
    connect(tbsSelectedCells->btnDeleteAttribute, &QPushButton::clicked, this,
            command(&TMainForm::btnDeleteAttributeClick));
    // Shown once the editor has finished the edit it refused.
    connect(
        tbsSelectedCells->lAttributes, &TAttributeListEditor::NameRefused, this,
        [this](const QString& message) { TErrorBox::Show(this, message); }, Qt::QueuedConnection);

    connect(TabSheet3, &TSelectedRowPage::CaptionChosen, this,
            command(&TMainForm::spdCaptionClick));
    connect(TabSheet3, &TSelectedRowPage::TheadChosen, this, command(&TMainForm::spdTheadClick));
    connect(tbsSelectedCells, &TSelectedCellsPage::ScopeChosen, this, [this](const QString& scope) {
        RunCommand([&] {
            FDocument.SetScopeOfHeaderCells(FDocument.Grid().Selection(), scope.toStdString());
        });
    });
    connect(TabSheet3, &TSelectedRowPage::NewGroupChosen, this, [this](bool newGroup) {
        RunCommand([&] {
            const TGridRect& selection = FDocument.Grid().Selection();
            FDocument.SetRowsNewGroup(selection.Top, selection.Bottom, newGroup);
        });
    });
}

void TMainForm::actOpenExecute() {
    const QString fileName = OpenFileNameProvider
                                 ? OpenFileNameProvider()
                                 : QFileDialog::getOpenFileName(
                                       this, QString(), RecentFiles->LastFolder(), OpenFilter());
    if (!fileName.isEmpty()) {
        OpenTableFile(fileName);
    }
}

QString TMainForm::OpenFilter() {
    return QStringLiteral("CSV (*.csv);;マークアップ (*.html *.htm *.xhtml);;すべてのファイル (*)");
}

QString TMainForm::PourFilter() {
    return QStringLiteral("CSV (*.csv);;すべてのファイル (*)");
}

void TMainForm::OpenTableFile(const QString& fileName) {
    const std::string path = fileName.toStdString();
    // A name that says nothing (a table saved without an extension) is judged by what it holds;
    // bytes that are no text are refused before the table is put at risk.
    const bool markup =
        HasMarkupExtension(path) ||
        (!HasCsvExtension(path) &&
         TableFileKind(path, ReadRegularFileBytes(path)) == TTableFileKind::tkMarkup);
    if (!MayDiscardChanges()) {
        return;
    }
    if (markup) {
        // Markup is the work file: a table saved from here comes back with all its markings.
        const std::string leftOut = LoadMarkupFile(
            FDocument, path, {FPreferences.EmptyCells, FPreferences.KeepPresentation});
        // Saving over it is safe only when the file is exactly what saving writes: anything
        // else (a web page around the table, other preferences) would be lost.
        const bool own = leftOut.empty() && [&] {
            try {
                return ReadRegularFileBytes(path) ==
                       FMarkupWriter.DocumentBytes(FDocument, FPreferences, path);
            } catch (const std::exception&) {
                return false;
            }
        }();
        TableLoaded(fileName, own ? fileName : QString());
        NoteRecentFile(fileName);
        ShowLeftOut(leftOut);
        return;
    }
    const TQuoteFindings quotes = LoadCsvFile(FDocument, path, FPreferences.CsvQuotes);
    TableLoaded(fileName, QString());
    NoteRecentFile(fileName);
    ShowQuoteFindings(quotes,
                      quotes.QuotesDiffer ? DecodeTableFile(ReadRegularFileBytes(path), path)
                                          : std::vector<std::string>(),
                      TDelimiterKind::dkComma,
                      quotes.QuotesDiffer ? FDocument.Content() : TTableContent());
}

void TMainForm::C1Click() {
    LoadFromClipboard(false);
}

void TMainForm::actPourClipboardExecute() {
    LoadFromClipboard(true);
}

void TMainForm::LoadFromClipboard(bool dataOnly) {
    ClipLoadForm->setWindowTitle(dataOnly ? QStringLiteral("クリップボードからデータだけを読み込む")
                                          : QStringLiteral("クリップボードからの読み込み"));
    ClipLoadForm->SetQuotes(FPreferences.CsvQuotes);
    ClipLoadForm->Button3Click();
    if (RunDialog(*ClipLoadForm) != QDialog::Accepted) {
        return;
    }
    // Data poured in is a step of the history; a new table replaces the work, so it asks first.
    const bool newTable = !dataOnly && (ClipLoadForm->HtmlChosen() || ClipLoadForm->ChosenKind());
    if (newTable && !MayDiscardChanges()) {
        return;
    }
    const TTableContent before = dataOnly ? FDocument.Content() : TTableContent();
    TQuoteFindings quotes;
    const std::string leftOut = ClipLoadForm->LoadInto(FDocument, dataOnly, FPreferences, quotes);
    if (newTable) {
        TableLoaded(QString(), QString(), true);
    }
    ShowLeftOut(leftOut);
    const std::optional<TDelimiterKind> kind = ClipLoadForm->ChosenKind();
    ShowQuoteFindings(
        quotes, quotes.QuotesDiffer ? ClipLoadForm->Lines() : std::vector<std::string>(),
        kind.value_or(TDelimiterKind::dkComma),
        dataOnly || !quotes.QuotesDiffer ? before : FDocument.Content());
}

void TMainForm::actPourFileExecute() {
    const QString fileName =
        OpenFileNameProvider
            ? OpenFileNameProvider()
            : QFileDialog::getOpenFileName(this, QStringLiteral("データだけを読み込む"), QString(),
                                           PourFilter());
    if (fileName.isEmpty()) {
        return;
    }
    const std::string path = fileName.toStdString();
    if (!HasCsvExtension(path)) {
        statusBar()->showMessage(
            QStringLiteral("%1 は CSV ファイル (.csv) ではないため読み込みませんでした")
                .arg(QDir::toNativeSeparators(fileName)));
        return;
    }
    const TTableContent before = FDocument.Content();
    TQuoteFindings quotes;
    ShowLeftOut(PourCsvFile(FDocument, path, FPreferences.CsvQuotes, &quotes));
    ShowQuoteFindings(quotes,
                      quotes.QuotesDiffer ? DecodeTableFile(ReadRegularFileBytes(path), path)
                                          : std::vector<std::string>(),
                      TDelimiterKind::dkComma, before);
}

void TMainForm::ShowQuoteFindings(const TQuoteFindings& quotes, std::vector<std::string> lines,
                                  TDelimiterKind kind, TTableContent layout) {
    QuoteNotice->Clear();
    const QString message = QString::fromStdString(QuoteFindingsMessage(quotes));
    // Rows a zero byte cut off are never gone without a word.
    const QString cut = QString::fromStdString(ZeroByteMessage(quotes));
    if (message.isEmpty() && cut.isEmpty()) {
        return;
    }
    statusBar()->showMessage(message.isEmpty() ? cut
                             : cut.isEmpty()   ? message
                                               : message + QLatin1Char(' ') + cut);
    if (message.isEmpty()) {
        return;
    }
    if (!quotes.QuotesDiffer) {
        return;
    }
    QuoteNotice->Offer(message, [this, lines = std::move(lines), kind, layout = std::move(layout)] {
        RunCommand([&] {
            const TSplitTable data = SplitTableData(lines, kind, TCsvQuotes::cqStandard);
            ShowLeftOut(CoveredTextMessage(FDocument.PourData(data, &layout)));
            statusBar()->showMessage(
                QStringLiteral("標準の読み方 (RFC 4180) で読み直しました（元に戻すで戻せます）"));
        });
    });
}

void TMainForm::ShowLeftOut(const std::string& message) {
    if (!message.empty()) {
        TErrorBox::ShowNote(this, QString::fromStdString(message));
    }
}

void TMainForm::TableLoaded(const QString& fileName, const QString& saveFileName,
                            bool fromClipboard) {
    QuoteNotice->Clear();
    FHistory->Clear();
    FRecovery->Remove();
    FFileName = fileName;
    FSaveFileName = saveFileName;
    FSaveStamp = saveFileName.isEmpty() ? TFileStamp() : StampOf(saveFileName);
    FFromClipboard = fromClipboard;
    NoteOrigin();
    UpdateTitle();
    // The keys go on where the table is: left in a control of the side panel, the first arrow
    // pressed would change a row's role instead of moving in the grid.
    gTable->setFocus();
}

void TMainForm::NoteOrigin() {
    FRecovery->SetOrigin({FFileName.toStdString(), FSaveFileName.toStdString(), FFromClipboard});
}

void TMainForm::UpdateTitle() {
    const QString name = QStringLiteral("table要素の出力");
    // The mark goes in front without a file, so that the title still ends with the program's
    // name (the desktop adds it to titles that do not).
    setWindowTitle(FFileName.isEmpty()
                       ? QStringLiteral("[*]") + name
                       : QStringLiteral("%1[*] - %2").arg(QFileInfo(FFileName).fileName(), name));
    setWindowFilePath(FFileName);
    setWindowModified(FHistory->Modified());
}

QString TMainForm::MarkupText() {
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
    QClipboard* clipboard = QApplication::clipboard();
    if (!clipboard) {
        throw std::runtime_error("クリップボードを開くことができません");
    }
    clipboard->setText(text);
}

QString TMainForm::SuggestedSaveName() const {
    const QString extension = FPreferences.Document == TMarkupDocument::mdXhtml
                                  ? QStringLiteral("xhtml")
                                  : QStringLiteral("html");
    if (FFileName.isEmpty()) {
        const QString folder = RecentFiles->LastFolder();
        const QString name = QStringLiteral("表.") + extension;
        return folder.isEmpty() ? name : QDir(folder).filePath(name);
    }
    const QFileInfo file(FFileName);
    return file.absoluteDir().filePath(file.completeBaseName() + "." + extension);
}

std::unique_ptr<QFileDialog> TMainForm::MakeSaveDialog() {
    auto dialog = std::make_unique<QFileDialog>(this, QStringLiteral("ファイルに保存"));
    dialog->setAcceptMode(QFileDialog::AcceptSave);
    dialog->setFileMode(QFileDialog::AnyFile);
    // Replacing a file asks first (the dialog's own question): one click on the CSV the table
    // came from must not turn the user's data into markup.
    dialog->setOption(QFileDialog::DontConfirmOverwrite, false);
    const QString markupFilter = QStringLiteral("マークアップ (*.html *.xhtml *.htm)");
    dialog->setNameFilters({markupFilter, QStringLiteral("すべてのファイル (*)")});
    const QString suggested = SuggestedSaveName();
    const QString suffix = QFileInfo(suggested).suffix();
    dialog->setDefaultSuffix(suffix);
    // A name without an extension gets the markup's, unless the user asked for any file.
    QFileDialog* view = dialog.get();
    connect(view, &QFileDialog::filterSelected, view,
            [view, markupFilter, suffix](const QString& filter) {
                view->setDefaultSuffix(filter == markupFilter ? suffix : QString());
            });
    dialog->selectFile(suggested);
    return dialog;
}

void TMainForm::S1Click() {
    QString fileName;
    if (SaveFileNameProvider) {
        fileName = SaveFileNameProvider();
    } else {
        const std::unique_ptr<QFileDialog> dialog = MakeSaveDialog();
        if (RunDialog(*dialog) == QDialog::Accepted && !dialog->selectedFiles().isEmpty()) {
            fileName = dialog->selectedFiles().front();
        }
    }
    SaveTo(fileName);
}

bool TMainForm::SaveTo(const QString& fileName) {
    if (fileName.isEmpty()) {
        return false;
    }
    FMarkupWriter.SaveMarkup(FDocument, FPreferences, fileName.toStdString());
    // The open command takes any name it saved, judging the file by what it holds.
    statusBar()->showMessage(AlsoSaid(QStringLiteral("%1 に保存しました（%2 バイト）")
                                          .arg(QDir::toNativeSeparators(fileName))
                                          .arg(QFileInfo(fileName).size()),
                                      RememberRecentFile(fileName)));
    FFileName = fileName;
    FSaveFileName = fileName;
    FSaveStamp = StampOf(fileName);
    FFromClipboard = false;
    NoteOrigin();
    FHistory->MarkSaved();
    FRecovery->Remove();
    UpdateTitle();
    return true;
}

TMainForm::TFileStamp TMainForm::StampOf(const QString& fileName) {
    struct stat info {};
    if (::stat(QFile::encodeName(fileName).constData(), &info) != 0) {
        return {};
    }
    return {true,         info.st_dev,         info.st_ino,
            info.st_size, info.st_mtim.tv_sec, info.st_mtim.tv_nsec};
}

void TMainForm::actSaveExecute() {
    if (FSaveFileName.isEmpty()) {
        S1Click();
        return;
    }
    // Another window (or program) wrote the file since this one read or saved it: saving over
    // it unasked would throw that work away while this title says all is saved.
    if (FSaveStamp.Known && StampOf(FSaveFileName) != FSaveStamp) {
        switch (AskAboutChangedFile(FSaveFileName)) {
            case TChangedFileAnswer::caOverwrite:
                break;
            case TChangedFileAnswer::caSaveAs:
                S1Click();
                return;
            case TChangedFileAnswer::caCancel:
                return;
        }
    }
    SaveTo(FSaveFileName);
}

TMainForm::TChangedFileAnswer TMainForm::ShowChangedFileQuestion(const QString& fileName) {
    QMessageBox box(QMessageBox::Warning, QStringLiteral("table要素の出力"),
                    QStringLiteral("%1 は、このウィンドウで開いたか保存したあとに変更されています。"
                                   "上書きすると、その変更は失われます。")
                        .arg(QDir::toNativeSeparators(fileName)),
                    QMessageBox::Save | QMessageBox::SaveAll | QMessageBox::Cancel, this);
    box.button(QMessageBox::Save)->setText(QStringLiteral("上書き"));
    box.button(QMessageBox::SaveAll)->setText(QStringLiteral("名前を付けて保存"));
    box.button(QMessageBox::Cancel)->setText(QStringLiteral("キャンセル"));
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

bool TMainForm::MayDiscardChanges() {
    if (!FHistory->Modified()) {
        return true;
    }
    switch (AskToSave()) {
        case QMessageBox::Save: {
            bool saved = false;
            // A failed save is shown, and the changes stay where they are.
            TErrorBox::Run(this, [&] {
                actSaveExecute();
                saved = !FHistory->Modified();
            });
            return saved;
        }
        case QMessageBox::Discard:
            return true;
        default:
            return false;
    }
}

QMessageBox::StandardButton TMainForm::ShowSaveQuestion() {
    QMessageBox box(QMessageBox::Warning, QStringLiteral("table要素の出力"),
                    QStringLiteral("表に保存していない変更があります。保存しますか？"),
                    QMessageBox::Save | QMessageBox::Discard | QMessageBox::Cancel, this);
    box.button(QMessageBox::Save)->setText(QStringLiteral("保存"));
    box.button(QMessageBox::Discard)->setText(QStringLiteral("保存しない"));
    box.button(QMessageBox::Cancel)->setText(QStringLiteral("キャンセル"));
    box.setDefaultButton(QMessageBox::Save);
    box.setEscapeButton(QMessageBox::Cancel);
    return static_cast<QMessageBox::StandardButton>(RunDialog(box));
}

QString TMainForm::RecoveryDescription(const QString& path) {
    const QFileInfo file(path);
    QStringList lines;
    try {
        const std::string bytes = ReadRegularFileBytes(path.toStdString());
        const TRecoveryOrigin origin = ReadRecoveryOrigin(bytes);
        const TTableContent content = ReadRecoveryMarkup(bytes);
        lines << QStringLiteral("元の表: %1")
                     .arg(!origin.FileName.empty()
                              ? QDir::toNativeSeparators(QString::fromStdString(origin.FileName))
                          : origin.Clipboard ? QStringLiteral("クリップボードから")
                                             : QStringLiteral("新しい表"));
        lines << QStringLiteral("最後の変更: %1")
                     .arg(file.lastModified().toString(QStringLiteral("yyyy-MM-dd HH:mm")));
        std::size_t columns = 0;
        QStringList texts;
        for (const TTableRowContent& row : content.Rows) {
            columns = std::max(columns, row.Texts.size());
            for (std::size_t c = 0; c < row.Texts.size() && texts.size() < 3; ++c) {
                const bool covered =
                    c < row.Cells.size() && row.Cells[c].Cover != TCellCover::ccNone;
                const QString text = QString::fromStdString(row.Texts[c]).simplified();
                if (!covered && !text.isEmpty()) {
                    // A long text is cut: the first words are enough to know the table by.
                    texts << QStringLiteral("「%1」").arg(text.size() > 20 ? text.left(20) + "…"
                                                                           : text);
                }
            }
        }
        lines << QStringLiteral("大きさ: %1 行 × %2 列").arg(content.Rows.size()).arg(columns);
        if (!texts.isEmpty()) {
            lines << QStringLiteral("最初の文字列: %1").arg(texts.join(QStringLiteral(" ")));
        }
    } catch (const std::exception& e) {
        lines << QStringLiteral("中身を読み取れません: %1").arg(TErrorBox::MessageOf(e));
    }
    lines << QStringLiteral("復元用の控え: %1").arg(QDir::toNativeSeparators(path));
    return lines.join('\n');
}

TRecoveryAnswer TMainForm::ShowRecoveryQuestion(const QString& path, bool canRestore) {
    const QString text =
        canRestore ? QStringLiteral("前回、保存されずに終わった表があります。復元しますか？\n\n%1")
                   : QStringLiteral("ほかにも、保存されずに終わった表があります。このウィンドウには"
                                    "復元した表があるため、次に起動したときに復元できます。\n\n%1");
    QMessageBox box(QMessageBox::Question, QStringLiteral("table要素の出力"),
                    text.arg(RecoveryDescription(path)), QMessageBox::NoButton, this);
    QPushButton* restore =
        canRestore ? box.addButton(QStringLiteral("復元"), QMessageBox::AcceptRole) : nullptr;
    QPushButton* later = box.addButton(QStringLiteral("後で"), QMessageBox::RejectRole);
    QPushButton* discard = box.addButton(QStringLiteral("破棄"), QMessageBox::DestructiveRole);
    box.setDefaultButton(restore ? restore : later);
    box.setEscapeButton(later);
    RunDialog(box);
    if (restore && box.clickedButton() == restore) {
        return TRecoveryAnswer::raRestore;
    }
    return box.clickedButton() == discard ? TRecoveryAnswer::raDiscard : TRecoveryAnswer::raLater;
}

TBrokenRecoveryAnswer TMainForm::ShowBrokenRecoveryQuestion(const QString& path,
                                                            const QString& reason) {
    QMessageBox box(QMessageBox::Warning, QStringLiteral("table要素の出力"),
                    QStringLiteral("復元用の控えを復元できません。\n%1\n\n%2")
                        .arg(reason, QDir::toNativeSeparators(path)),
                    QMessageBox::NoButton, this);
    QPushButton* keep =
        box.addButton(QStringLiteral("壊れた復元ファイルとして残す"), QMessageBox::AcceptRole);
    QPushButton* never = box.addButton(QStringLiteral("今後この復元ファイルについて尋ねない"),
                                       QMessageBox::RejectRole);
    QPushButton* discard = box.addButton(QStringLiteral("破棄"), QMessageBox::DestructiveRole);
    box.setDefaultButton(keep);
    box.setEscapeButton(keep);
    RunDialog(box);
    if (box.clickedButton() == discard) {
        return TBrokenRecoveryAnswer::baDiscard;
    }
    return box.clickedButton() == never ? TBrokenRecoveryAnswer::baNeverAsk
                                        : TBrokenRecoveryAnswer::baKeepAside;
}

bool TMainForm::OfferRecovery() {
    TRecoveryOffer offer(
        FDocument, *RegManager1,
        {AskToRecover, AskAboutBrokenRecovery,
         [this](const QString& message) { statusBar()->showMessage(message); },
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
    if (MoveRecoveryAside) {
        offer.MoveAside = MoveRecoveryAside;
    }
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
    if (!UrlOpener(QUrl::fromLocalFile(path))) {
        throw std::runtime_error(ManualNotShown(path).toStdString());
    }
}

void TMainForm::O2Click() {
    TPreferenceForm dialog(this);
    dialog.Fill(FPreferences);
    dialog.cbConfirmMerge->setChecked(FConfirmMerge);
    if (RunDialog(dialog) != QDialog::Accepted) {
        return;
    }
    FPreferences = dialog.Apply(FPreferences);
    if (dialog.cbConfirmMerge->isChecked() != FConfirmMerge) {
        FConfirmMerge = dialog.cbConfirmMerge->isChecked();
        WriteConfirmMerge(*RegManager1, FConfirmMerge);
    }
    ScheduleOutputRefresh();
    ScheduleCheckRefresh();
    PreviewDock->PreferencesChanged();
    FReadAloud->Refresh();
}

void TMainForm::actCheckExecute() {
    CheckForm->ShowFindings(CheckAccessibility(FDocument.Grid(), FDocument.Model(), FPreferences));
    CheckForm->show();
    CheckForm->raise();
    CheckForm->activateWindow();
}

void TMainForm::ScheduleCheckRefresh() {
    if (!CheckForm->isVisible() || FCheckPending) {
        return;
    }
    FCheckPending = true;
    QTimer::singleShot(0, this, [this] {
        FCheckPending = false;
        if (CheckForm->isVisible()) {
            TErrorBox::Run(this, [&] {
                CheckForm->ShowFindings(
                    CheckAccessibility(FDocument.Grid(), FDocument.Model(), FPreferences));
            });
        }
    });
}

void TMainForm::RepairFinding(const TRepair& repair) {
    if (repair.Kind == TRepairKind::rpHeadersIds) {
        FPreferences.HeadersIds = true;
        ScheduleOutputRefresh();
        ScheduleCheckRefresh();
        PreviewDock->PreferencesChanged();
        FReadAloud->Refresh();
        statusBar()->showMessage(
            QStringLiteral("「複雑な表に headers/id "
                           "を付ける」をオンにしました。「設定」の「出力」で切り替えられます。"));
        return;
    }
    FHistory->NameAction(QString::fromStdString(repair.Caption));
    ApplyRepair(FDocument, repair);
}

void TMainForm::GoToFinding(int col, int row) {
    TGridData& view = FDocument.ViewState();
    if (row < 1 || row >= view.RowCount()) {
        return;
    }
    // A finding about a whole row selects the row.
    if (col < 1) {
        view.SelectRange(view.ColCount() - 1, row, 1, row);
    } else {
        view.SetCurrent(std::min(col, view.ColCount() - 1), row);
    }
    gTable->setFocus();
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

void TMainForm::actInsertRowExecute() {
    FDocument.InsertRow(FDocument.Grid().Row());
}

void TMainForm::actInsertColExecute() {
    FDocument.InsertCol(FDocument.Grid().Col());
}

void TMainForm::actDeleteRowExecute() {
    FDocument.DeleteRow(FDocument.Grid().Row());
}

void TMainForm::actDeleteColExecute() {
    FDocument.DeleteCol(FDocument.Grid().Col());
}

void TMainForm::actInsertCellExecute() {
    FDocument.InsertCell(FDocument.Grid().Col(), FDocument.Grid().Row());
}

void TMainForm::actDeleteCellExecute() {
    FDocument.DeleteCell(FDocument.Grid().Col(), FDocument.Grid().Row());
}

void TMainForm::actConcatExecute() {
    FDocument.ConcatCell(FDocument.Grid().Col(), FDocument.Grid().Row());
}

void TMainForm::actInsertRowBelowExecute() {
    FDocument.InsertRowBelow(FDocument.Grid().Row());
}

void TMainForm::actInsertColRightExecute() {
    FDocument.InsertColRight(FDocument.Grid().Col());
}

void TMainForm::actCopyExecute() {
    QClipboard* clipboard = QApplication::clipboard();
    if (!clipboard) {
        throw std::runtime_error("クリップボードを開くことができません");
    }
    clipboard->setMimeData(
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
    const QClipboard* clipboard = QApplication::clipboard();
    if (!clipboard) {
        throw std::runtime_error("クリップボードを開くことができません");
    }
    const QString text = clipboard->text();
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
    ShowLeftOut(CoveredTextMessage(covered));
}

void TMainForm::TableChanged(const TTableChange& change) {
    // Marks drawn in the grid change without a text changing.
    gTable->viewport()->update();
    // Read again after other changes, the text would throw them away.
    QuoteNotice->Clear();
    FRecovery->TableChanged();
    ScheduleOutputRefresh();
    ScheduleCheckRefresh();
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
    const TGridData& grid = FDocument.Grid();
    if (const TTableCell* cell = FindCell(FDocument, grid.Col(), grid.Row())) {
        tbsSelectedCells->ShowCell(*cell);
    }
    // With several rows selected the page still shows the current row's role.
    if (const TTableRow* row = FindRow(FDocument, grid.Row())) {
        TabSheet3->ShowRow(*row);
        TabSheet3->ShowNameProblem({});
    }
    TabSheet3->UpdateElementNameEnabled();
}

QString TMainForm::FieldVisitKey(const QString& field) const {
    return QStringLiteral("%1 %2").arg(field).arg(FFieldVisit);
}

QString TMainForm::PanelFieldKey(const QString& field) const {
    // The panel's fields write to the selection: another selection is another step.
    const TGridRect& selection = FDocument.Grid().Selection();
    return QStringLiteral("%1 %2 %3,%4-%5,%6")
        .arg(field)
        .arg(FPanelVisit)
        .arg(selection.Left)
        .arg(selection.Top)
        .arg(selection.Right)
        .arg(selection.Bottom);
}

void TMainForm::spdThClick(QObject* sender) {
    const TGridRect& selection = FDocument.Grid().Selection();
    if (sender == tbsSelectedCells->leHref) {
        FHistory->MergeKey(PanelFieldKey(QStringLiteral("href")));
    }
    if (sender == tbsSelectedCells->cbTh) {
        FDocument.SetCellsTh(selection, tbsSelectedCells->cbTh->isChecked());
    } else if (sender == tbsSelectedCells->cbEm) {
        FDocument.SetCellsEm(selection, tbsSelectedCells->cbEm->isChecked());
    } else if (sender == tbsSelectedCells->leHref) {
        FDocument.SetCellsHref(selection, tbsSelectedCells->leHref->text().toStdString());
    }
}

void TMainForm::lAttributesStringsChange() {
    const TGridData& grid = FDocument.Grid();
    FHistory->MergeKey(PanelFieldKey(QStringLiteral("attributes")));
    FDocument.StoreCellAttributes(grid.Selection(), grid.Col(), grid.Row(),
                                  tbsSelectedCells->lAttributes->Lines());
}

void TMainForm::btnSetAttributeClick() {
    if (tbsSelectedCells->lAttributes->EntryCount() > 0) {
        AttributeForm->leName->setText(tbsSelectedCells->lAttributes->CurrentName());
    }
    AttributeForm->leValue->clear();
    if (RunDialog(*AttributeForm) != QDialog::Accepted) {
        return;
    }
    FDocument.SetAttributeInCells(FDocument.Grid().Selection(),
                                  AttributeForm->leName->text().toStdString(),
                                  AttributeForm->leValue->text().toStdString());
    gTableClick();
}

void TMainForm::btnDeleteAttributeClick() {
    const TGridRect selection = FDocument.Grid().Selection();
    DeleteAttributeForm->SetNames(AttributeNamesInCells(FDocument, selection));
    if (RunDialog(*DeleteAttributeForm) != QDialog::Accepted) {
        return;
    }
    FDocument.DeleteAttributesInCells(selection, DeleteAttributeForm->CheckedNames());
    gTableClick();
}

bool TMainForm::ShowMergeWarning() {
    if (!FConfirmMerge) {
        return true;
    }
    QMessageBox box(QMessageBox::Warning, QStringLiteral("警告"),
                    QStringLiteral("左上のセル以外は内容を削除されます。よろしいですか？"),
                    QMessageBox::Ok | QMessageBox::Cancel, this);
    box.button(QMessageBox::Ok)->setText(QStringLiteral("OK"));
    box.button(QMessageBox::Cancel)->setText(QStringLiteral("キャンセル"));
    box.setCheckBox(new QCheckBox(QStringLiteral("今後は確認しない(&D)")));
    if (RunDialog(box) != QMessageBox::Ok) {
        return false;
    }
    if (box.checkBox()->isChecked()) {
        FConfirmMerge = false;
        WriteConfirmMerge(*RegManager1, false);
        statusBar()->showMessage(QStringLiteral(
            "今後、結合の前に確認しません。「ヘルプ」の「設定」の「編集」で元に戻せます"));
    }
    return true;
}

void TMainForm::btnSpanClick() {
    const TGridRect selection = FDocument.Grid().Selection();
    if (selection.Left == selection.Right && selection.Top == selection.Bottom) {
        return;
    }
    if (!ConfirmMerge()) {
        return;
    }
    FDocument.MergeCells(selection);
}

void TMainForm::btnUnspanClick() {
    FDocument.UnmergeCells(FDocument.Grid().Col(), FDocument.Grid().Row());
}

void TMainForm::spdCaptionClick() {
    ApplyRowKind();
}

void TMainForm::spdTheadClick() {
    if (TabSheet3->rbThead->isChecked() && TabSheet3->cbThInTHead->isChecked()) {
        const TGridRect& selection = FDocument.Grid().Selection();
        FDocument.ApplyTheadRule(selection.Top, selection.Bottom,
                                 TabSheet3->cbScopeColInTHead->isChecked());
    }
    ApplyRowKind();
}

void TMainForm::ApplyRowKind() {
    const std::optional<TRowKind> kind = TabSheet3->CheckedKind();
    const QString name = TabSheet3->edtElementName->text();
    // A block row without a usable element name could not be output: the row keeps its
    // element until a name that can be is typed.
    const bool nameUsable = kind != TRowKind::rkBlock || IsXmlName(name.toStdU16String());
    TabSheet3->ShowNameProblem(
        nameUsable ? QString()
        : name.isEmpty()
            ? QStringLiteral("要素名を入力してください。入力するまで行の種類は変わりません")
            : QStringLiteral("「%1」は要素名に使えません（空白や記号、先頭の数字は使えません）。"
                             "使える名前を入力するまで行の種類は変わりません")
                  .arg(name));
    if (kind && nameUsable) {
        if (QApplication::focusWidget() == TabSheet3->edtElementName) {
            FHistory->MergeKey(PanelFieldKey(QStringLiteral("element")));
        }
        const TGridRect& selection = FDocument.Grid().Selection();
        FDocument.ApplyRowKind(selection.Top, selection.Bottom, *kind, name.toStdString());
    }
    TabSheet3->UpdateElementNameEnabled();
}
