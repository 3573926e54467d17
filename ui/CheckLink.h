#pragma once

#include <QFutureWatcher>
#include <QObject>
#include <functional>
#include <vector>

#include "AccessibilityCheck.h"

#include "WindowCalls.h"

class QWidget;
class TCheckForm;
class TEditHistory;
class TTableDocument;
struct TOutputPreferences;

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
    ~TCheckLink() override;

    // Opens the check's window with the findings of the table as it is.
    void Show();
    // The findings again, once after a burst of changes, while the window is open.
    void ScheduleRefresh();

    // Whether findings are being made off the window's thread.
    bool Checking() const { return FWatcher.isRunning(); }

private:
    // Checks the table as it is now and shows what is found. A small table is checked at once;
    // a large one is laid out here and checked on a thread of its own, so that typing goes on,
    // and findings that a later change has made stale are dropped when they come.
    void Refresh();
    void GoTo(int col, int row, int lastCol, int lastRow);
    // 修正: the finding's repair as one step named after it, or, for the headers/id
    // preference, the preference turned on.
    void Repair(const TRepair& repair);

    TParts FParts;
    bool FPending = false;
    QFutureWatcher<std::vector<TFindingGroup>> FWatcher;
    // Counts the checks started; findings of an earlier one are not shown.
    unsigned FGeneration = 0;
    unsigned FShownGeneration = 0;
};
