#pragma once

#include <QWidget>
#include <optional>

#include "TableModel.h"

class QButtonGroup;
class QCheckBox;
class QLineEdit;
class QRadioButton;

// The side panel's page "選択行": the role of the selected rows and the thead options. It only
// shows and reports; the main window applies the role.
class TSelectedRowPage : public QWidget {
    Q_OBJECT
public:
    explicit TSelectedRowPage(QWidget* parent = nullptr);

    // Checks the row's kind and, for a block row, shows its element name. Never reports a choice.
    void ShowRow(const TTableRow& row);
    // The kind of the first checked button in the order thead, tbody, tfoot, caption, summary,
    // block; none while no button is checked.
    std::optional<TRowKind> CheckedKind() const;
    // The element name can be typed exactly while "任意のブロック要素" is checked.
    void UpdateElementNameEnabled();
    // Marks the element name red with why as its tooltip and description, or, with an empty
    // why, clears the mark.
    void ShowNameProblem(const QString& why);
    QString NameProblem() const { return FNameProblem; }
    // cbScopeColInTHead is enabled exactly while cbThInTHead is checked.
    void cbThInTHeadClick();

    QRadioButton* rbSummary;
    QRadioButton* rbCaption;
    QRadioButton* rbThead;
    QRadioButton* rbTfoot;
    QRadioButton* rbTBody;
    QRadioButton* rbSomeBlock;
    QLineEdit* edtElementName;
    QCheckBox* cbThInTHead;
    QCheckBox* cbScopeColInTHead;
    // The row opens a new tbody even after tbody rows; it means something on tbody rows only.
    QCheckBox* cbNewGroup;

signals:
    // The user checked a button other than thead, or changed the element name.
    void CaptionChosen();
    // The user checked thead.
    void TheadChosen();
    // The user turned 「ここから新しい行グループ」 on or off.
    void NewGroupChosen(bool newGroup);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QRadioButton* ButtonOf(TRowKind kind) const;

    QButtonGroup* FKinds;
    QString FNameProblem;
    bool FFilling = false;
};
