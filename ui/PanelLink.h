#pragma once

#include <QObject>
#include <QString>
#include <functional>

#include "WindowCalls.h"

class QWidget;
class TAttributeForm;
class TDeleteAttributeForm;
class TEditHistory;
class TSelectedCellsPage;
class TSelectedRowPage;
class TTableDocument;
class TUserQuestions;

// The side panel and the table: the pages show the current cell and row, never writing back,
// and the user's own changes in them become the document's commands on the selection. Typing
// in one field during one visit is one step of the history.
class TPanelLink : public QObject {
    Q_OBJECT
public:
    struct TParts {
        QWidget& Window;
        TTableDocument& Document;
        TEditHistory& History;
        TUserQuestions& Questions;
        TSelectedCellsPage& Cells;
        TSelectedRowPage& Rows;
        TAttributeForm& AttributeForm;
        TDeleteAttributeForm& DeleteAttributeForm;
        TRunCommand RunCommand;
        // Asks before a merge discards the covered cells' texts; true goes on.
        std::function<bool()> ConfirmMerge;
        // The grid takes the focus.
        std::function<void()> FocusGrid;
    };

    explicit TPanelLink(TParts parts, QObject* parent = nullptr);

    // Names a field's typing for the history: the same key while the focus stays in the field,
    // so that one visit is one step.
    QString FieldVisitKey(const QString& field) const;

    // Shows the current cell and row in the pages.
    void ShowCurrent();
    // The commands of the pages, on the selection.
    void PropertyEdited(QObject* sender);
    void AttributesEdited();
    void SetAttribute();
    void DeleteAttributes();
    void Merge();
    void Unmerge();
    void CaptionChosen();
    void TheadChosen();
    void ApplyRowKind();

private:
    // The same for the panel's fields, while the selection stays too: they write to it.
    QString PanelFieldKey(const QString& field) const;
    void Connect();

    TParts FParts;
    unsigned FFieldVisit = 0;
    unsigned FPanelVisit = 0;
    const QWidget* FVisitedField = nullptr;
};
