/*
 * Wires the side panel's cell and row pages to the table document. Each signal runs a handler
 * inside FParts.RunCommand, which changes the selected cells or rows. Where typing or stepping
 * should count as one undo step, the handler first gives the history a merge key built from two
 * counters. Focus changes bump them: FFieldVisit on every move, FPanelVisit only when the focus
 * reaches a different panel field. So the same field edited again after leaving it gets a new key.
 * ShowCurrent refreshes both pages from the current cell and row.
 */
#include "PanelLink.h"

#include <QApplication>
#include <QCheckBox>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>

#include "AttributeForm.h"
#include "AttributeListEditor.h"
#include "CellProperties.h"
#include "CellRange.h"
#include "DeleteAttributeForm.h"
#include "EditHistory.h"
#include "ErrorBox.h"
#include "RowRoles.h"
#include "SelectedCellsPage.h"
#include "SelectedRowPage.h"
#include "TableDocument.h"
#include "UserQuestions.h"
#include "XmlName.h"

TPanelLink::TPanelLink(TParts parts, QObject* parent) : QObject(parent), FParts(std::move(parts)) {
    Connect();
}

void TPanelLink::Connect() {
    // Each time the focus moves, the cell editor's typing starts a new step; a field of the
    // side panel's, once the focus has left the field (a list's own item editors are in it).
    connect(qApp, &QApplication::focusChanged, this,
            [this, list = static_cast<const QWidget*>(FParts.Cells.lAttributes)](
                QWidget*, QWidget* now) {
                // Counted on every move, so a key from FieldVisitKey changes once the focus has
                // moved anywhere.
                ++FFieldVisit;
                const QWidget* field = now;
                // Walking up the parents folds focus inside the attribute list, where its item
                // editors are, into the list itself, so moving between its items stays one field.
                for (const QWidget* w = now; w; w = w->parentWidget()) {
                    if (w == list) {
                        field = w;
                        break;
                    }
                }
                // Only a different field, or a move into or out of the list, starts a new panel
                // visit.
                if (field != FVisitedField) {
                    FVisitedField = field;
                    ++FPanelVisit;
                }
            });
    // Every handler runs as a command: a failure stops it and shows the error box.
    const auto command = [this](void (TPanelLink::*handler)()) {
        // Turns a member function into a slot with no arguments; PropertyEdited needs the sender,
        // so it is connected separately above.
        return [this, handler] { FParts.RunCommand([&] { (this->*handler)(); }); };
    };
    TSelectedCellsPage& cells = FParts.Cells;
    TSelectedRowPage& rows = FParts.Rows;
    connect(&cells, &TSelectedCellsPage::PropertyEdited, this,
            [this](QObject* sender) { FParts.RunCommand([&] { PropertyEdited(sender); }); });
    connect(&cells, &TSelectedCellsPage::AttributesEdited, this,
            command(&TPanelLink::AttributesEdited));
    connect(cells.btnSpan, &QPushButton::clicked, this, command(&TPanelLink::Merge));
    connect(cells.btnUnspan, &QPushButton::clicked, this, command(&TPanelLink::Unmerge));
    connect(cells.btnSetAttribute, &QPushButton::clicked, this, command(&TPanelLink::SetAttribute));
    connect(cells.btnDeleteAttribute, &QPushButton::clicked, this,
            command(&TPanelLink::DeleteAttributes));
    // Shown once the editor has finished the edit it refused.
    connect(
        cells.lAttributes, &TAttributeListEditor::NameRefused, this,
        [this](const QString& message) { TErrorBox::Show(&FParts.Window, message); },
        Qt::QueuedConnection);
    connect(&rows, &TSelectedRowPage::CaptionChosen, this, command(&TPanelLink::CaptionChosen));
    connect(&rows, &TSelectedRowPage::TheadChosen, this, command(&TPanelLink::TheadChosen));
    connect(&cells, &TSelectedCellsPage::ScopeChosen, this, [this](const QString& scope) {
        FParts.RunCommand([&] {
            // Stepping through the list is one step while the focus stays in it.
            FParts.History.MergeKey(PanelFieldKey(QStringLiteral("scope")));
            FParts.Document.SetScopeOfHeaderCells(FParts.Document.Grid().Selection(),
                                                  scope.toStdString());
        });
    });
    // Once a scope is picked, the focus goes back to the grid. This runs outside RunCommand
    // because it changes nothing in the document.
    connect(&cells, &TSelectedCellsPage::ScopeChoiceMade, this, [this] { FParts.FocusGrid(); });
    // The flag goes to the rows from the selection's Top to its Bottom, with no merge key.
    connect(&rows, &TSelectedRowPage::NewGroupChosen, this, [this](bool newGroup) {
        FParts.RunCommand([&] {
            const TGridRect& selection = FParts.Document.Grid().Selection();
            FParts.Document.SetRowsNewGroup(selection.Top, selection.Bottom, newGroup);
        });
    });
}

// The field name and the focus-move count, for example "href 7".
QString TPanelLink::FieldVisitKey(const QString& field) const {
    return QStringLiteral("%1 %2").arg(field).arg(FFieldVisit);
}

// The field, the panel visit and the selection's corners, for example "href 3 1,2-4,5" for Left 1,
// Top 2, Right 4 and Bottom 5. Editing the same field over the same selection during one visit
// gives the same key; a new selection or a new visit gives a different one.
QString TPanelLink::PanelFieldKey(const QString& field) const {
    const TGridRect& selection = FParts.Document.Grid().Selection();
    return QStringLiteral("%1 %2 %3,%4-%5,%6")
        .arg(field)
        .arg(FPanelVisit)
        .arg(selection.Left)
        .arg(selection.Top)
        .arg(selection.Right)
        .arg(selection.Bottom);
}

void TPanelLink::ShowCurrent() {
    const TTableDocument& document = FParts.Document;
    const TGridData& grid = document.Grid();
    // A position with no cell leaves the cells page as it was.
    if (const TTableCell* cell = FindCell(document, grid.Col(), grid.Row())) {
        FParts.Cells.ShowCell(*cell);
    }
    // With several rows selected the page still shows the current row's role.
    if (const TTableRow* row = FindRow(document, grid.Row())) {
        FParts.Rows.ShowRow(*row);
        // An empty message clears any name problem shown for an earlier row.
        FParts.Rows.ShowNameProblem({});
    }
    // Runs whether or not a row was found.
    FParts.Rows.UpdateElementNameEnabled();
}

void TPanelLink::PropertyEdited(QObject* sender) {
    TSelectedCellsPage& cells = FParts.Cells;
    const TGridRect& selection = FParts.Document.Grid().Selection();
    // Only the link field gets a merge key, so its keystrokes join one step while the focus stays;
    // the check boxes get none.
    if (sender == cells.leHref) {
        FParts.History.MergeKey(PanelFieldKey(QStringLiteral("href")));
    }
    // A sender that is none of the three fields changes nothing.
    if (sender == cells.cbTh) {
        FParts.Document.SetCellsTh(selection, cells.cbTh->isChecked());
    } else if (sender == cells.cbEm) {
        FParts.Document.SetCellsEm(selection, cells.cbEm->isChecked());
    } else if (sender == cells.leHref) {
        FParts.Document.SetCellsHref(selection, cells.leHref->text().toStdString());
    }
}

void TPanelLink::AttributesEdited() {
    const TGridData& grid = FParts.Document.Grid();
    FParts.History.MergeKey(PanelFieldKey(QStringLiteral("attributes")));
    FParts.Document.StoreCellAttributes(grid.Selection(), grid.Col(), grid.Row(),
                                        FParts.Cells.lAttributes->Lines());
}

void TPanelLink::SetAttribute() {
    TAttributeForm& form = FParts.AttributeForm;
    // The name field starts from the list's current name when the list has entries, else keeps
    // what it held; the value is always cleared.
    if (FParts.Cells.lAttributes->EntryCount() > 0) {
        form.leName->setText(FParts.Cells.lAttributes->CurrentName());
    }
    form.leValue->clear();
    // A cancelled dialog changes nothing and skips the refresh.
    if (FParts.Questions.RunDialog(form) != QDialog::Accepted) {
        return;
    }
    FParts.Document.SetAttributeInCells(FParts.Document.Grid().Selection(),
                                        form.leName->text().toStdString(),
                                        form.leValue->text().toStdString());
    // The page is redrawn from the current cell, because this change came from the dialog and not
    // from the page's own fields.
    ShowCurrent();
}

void TPanelLink::DeleteAttributes() {
    const TGridRect selection = FParts.Document.Grid().Selection();
    TDeleteAttributeForm& form = FParts.DeleteAttributeForm;
    // The dialog offers only the names found in the selected cells, and the checked ones are
    // deleted across the selection.
    form.SetNames(AttributeNamesInCells(FParts.Document, selection));
    if (FParts.Questions.RunDialog(form) != QDialog::Accepted) {
        return;
    }
    FParts.Document.DeleteAttributesInCells(selection, form.CheckedNames());
    ShowCurrent();
}

void TPanelLink::Merge() {
    const TGridRect selection = FParts.Document.Grid().Selection();
    // A single cell has nothing to merge, so no question is asked.
    if (selection.Left == selection.Right && selection.Top == selection.Bottom) {
        return;
    }
    // If the user declines in ConfirmMerge, the table stays as it is.
    if (!FParts.ConfirmMerge()) {
        return;
    }
    FParts.Document.MergeCells(selection);
}

void TPanelLink::Unmerge() {
    // Unmerge works on the current cell, not on the selection.
    FParts.Document.UnmergeCells(FParts.Document.Grid().Col(), FParts.Document.Grid().Row());
}

void TPanelLink::CaptionChosen() {
    ApplyRowKind();
}

void TPanelLink::TheadChosen() {
    TSelectedRowPage& rows = FParts.Rows;
    // The header rule is applied first, only when thead is chosen and the th option is checked,
    // with the scope col choice passed along. The row kind is set afterwards in either case.
    if (rows.rbThead->isChecked() && rows.cbThInTHead->isChecked()) {
        const TGridRect& selection = FParts.Document.Grid().Selection();
        FParts.Document.ApplyTheadRule(selection.Top, selection.Bottom,
                                       rows.cbScopeColInTHead->isChecked());
    }
    ApplyRowKind();
}

void TPanelLink::ApplyRowKind() {
    TSelectedRowPage& rows = FParts.Rows;
    const std::optional<TRowKind> kind = rows.CheckedKind();
    const QString name = rows.edtElementName->text();
    // A block row without a usable element name could not be output: the row keeps its
    // element until a name that can be is typed.
    const bool nameUsable = kind != TRowKind::rkBlock || IsXmlName(name.toStdU16String());
    // Empty when the name is usable, a request for a name when the field is blank, and otherwise a
    // message naming the refused text.
    rows.ShowNameProblem(
        nameUsable ? QString()
        : name.isEmpty()
            ? QStringLiteral("要素名を入力してください。入力するまで行の種類は変わりません")
            : QStringLiteral("「%1」は要素名に使えません（空白や記号、先頭の数字は使えません）。"
                             "使える名前を入力するまで行の種類は変わりません")
                  .arg(name));
    // With no kind checked, or a block row without a usable name, the document is left unchanged.
    // A missing kind counts as usable, so it shows no message.
    if (kind && nameUsable) {
        // A merge key is given only while the name field has the focus, so a choice made with a
        // radio button gets none.
        if (QApplication::focusWidget() == rows.edtElementName) {
            FParts.History.MergeKey(PanelFieldKey(QStringLiteral("element")));
        }
        const TGridRect& selection = FParts.Document.Grid().Selection();
        FParts.Document.ApplyRowKind(selection.Top, selection.Bottom, *kind, name.toStdString());
    }
    // Runs in every case, whether or not the document changed.
    rows.UpdateElementNameEnabled();
}
