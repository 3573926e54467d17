#pragma once

#include <QObject>
#include <functional>

#include "WindowCalls.h"

class QWidget;
class TCheckForm;
class TEditHistory;
class TTableDocument;
struct TFinding;
struct TOutputPreferences;
struct TRepair;

// The accessibility check's window and the table: its findings follow the table while it is
// open, a finding takes the grid to its cell, and 修正 runs a finding's repair as one step.
class TCheckLink : public QObject {
    Q_OBJECT
public:
    struct TParts {
        QWidget& Window;
        TTableDocument& Document;
        TEditHistory& History;
        TOutputPreferences& Preferences;
        TCheckForm& Form;
        TRunCommand RunCommand;
        // The preferences changed: everything that shows them follows.
        std::function<void()> PreferencesChanged;
        TSayMessage Say;
        // The grid takes the focus.
        std::function<void()> FocusGrid;
    };

    explicit TCheckLink(TParts parts, QObject* parent = nullptr);

    // Opens the check's window with the findings of the table as it is.
    void Show();
    // The findings again, once after a burst of changes, while the window is open.
    void ScheduleRefresh();

private:
    void GoTo(int col, int row);
    // 修正: the finding's repair as one step named after it, or, for the headers/id
    // preference, the preference turned on.
    void Repair(const TRepair& repair);

    TParts FParts;
    bool FPending = false;
};
