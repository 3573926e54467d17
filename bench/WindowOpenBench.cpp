// Opening a 100,000 × 20 CSV in the window (file read, grid, model, the window painted once)
// beside `quillet --convert` of the same file, in one run: the window's figure is meant to stay
// within five times the converter's. Then commands and moves on the open table, each until the
// window waits for the user again: meant to stay under 100 ms. Run it under /usr/bin/time -v
// for the memory peak.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <unistd.h>

#include <QAction>
#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <algorithm>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>

#include "Converter.h"
#include "FileDescriptor.h"
#include "MainForm.h"
#include "OutputPreferences.h"
#include "RecoveryKeeper.h"
#include "TableDocument.h"
#include "WindowBenchMain.h"
#include "TableGenerator.h"

namespace {

constexpr int kRows = 100'000;
constexpr int kCols = 20;

const std::string& TablePath() {
    static const QTemporaryDir folder;
    static const std::string path = [] {
        const std::string name = folder.path().toStdString() + "/table.csv";
        std::ofstream out(name, std::ios::binary);
        for (const std::string& line : GenerateCsvLines(kRows, kCols)) {
            out << line << "\r\n";
        }
        return name;
    }();
    return path;
}

void BM_ConvertLargeCsv(benchmark::State& state) {
    const std::string& path = TablePath();
    for (auto _ : state) {
        TFileDescriptor sink(open("/dev/null", O_WRONLY | O_CLOEXEC));
        std::ostringstream err;
        QElapsedTimer timer;
        timer.start();
        const int result = RunConverter({path}, STDIN_FILENO, sink.Get(), err, TOutputPreferences{});
        state.SetIterationTime(static_cast<double>(timer.nsecsElapsed()) / 1e9);
        if (result != 0) {
            state.SkipWithError(err.str().c_str());
        }
    }
}

void BM_OpenLargeCsvInTheWindow(benchmark::State& state) {
    const QString path = QString::fromStdString(TablePath());
    for (auto _ : state) {
        auto form = std::make_unique<TMainForm>();
        form->show();
        QApplication::processEvents();
        QElapsedTimer timer;
        timer.start();
        form->OpenTableFile(path);
        form->grab();  // laid out and painted once, as on the screen
        state.SetIterationTime(static_cast<double>(timer.nsecsElapsed()) / 1e9);
        // What runs after the first paint before the window waits for the user again (the
        // read-aloud label of the current cell, which forms the whole table once).
        QApplication::processEvents();
        state.counters["settled_ms"] = static_cast<double>(timer.nsecsElapsed()) / 1e6;
        state.counters["rows"] = form->Document().Grid().RowCount() - 1;
    }
}

// The window with the table open, made once for the commands that follow.
TMainForm& OpenWindow() {
    static const std::unique_ptr<TMainForm> form = [] {
        auto made = std::make_unique<TMainForm>();
        made->show();
        made->OpenTableFile(QString::fromStdString(TablePath()));
        QApplication::processEvents();
        return made;
    }();
    return *form;
}

// The action whose caption starts with text (元に戻す carries the step's name after it).
void Trigger(TMainForm& form, const QString& text) {
    for (const QWidget* widget : form.findChildren<QWidget*>()) {
        for (QAction* action : widget->actions()) {
            if (action->text().startsWith(text)) {
                action->trigger();
                return;
            }
        }
    }
    qFatal("no action %s", qPrintable(text));
}

// Milliseconds from the command until the window waits for the user again, painted; command
// gets the milliseconds of the command's own action, before any event it left is handled.
double Settled(TMainForm& form, const QString& text, double* command = nullptr) {
    QElapsedTimer timer;
    timer.start();
    Trigger(form, text);
    if (command) {
        *command = static_cast<double>(timer.nsecsElapsed()) / 1e6;
    }
    QApplication::processEvents();
    form.grab();
    return static_cast<double>(timer.nsecsElapsed()) / 1e6;
}

// A command in the middle of the open table, timed until the window is idle and painted
// again, then its undo, timed the same way. The grid's current cell moves there first.
void BM_CommandInTheOpenWindow(benchmark::State& state, const char* command) {
    TMainForm& form = OpenWindow();
    const QString undo = QStringLiteral("元に戻す");
    for (auto _ : state) {
        form.Document().ViewState().SetCurrent(kCols / 2, kRows / 2);
        QApplication::processEvents();
        double action = 0;
        const double done = Settled(form, QString::fromUtf8(command), &action);
        const double undone = Settled(form, undo);
        state.SetIterationTime(done / 1e3);
        state.counters["action_ms"] = action;
        state.counters["undo_ms"] = undone;
    }
}

// Moving the current cell one row down and scrolling a page, as the keys do.
void BM_MoveInTheOpenWindow(benchmark::State& state) {
    TMainForm& form = OpenWindow();
    int row = kRows / 3;
    for (auto _ : state) {
        QElapsedTimer timer;
        timer.start();
        form.Document().ViewState().SetCurrent(kCols / 2, ++row);
        QApplication::processEvents();
        form.grab();
        state.SetIterationTime(static_cast<double>(timer.nsecsElapsed()) / 1e9);
    }
}

// The recovery copy of the open table, kept a slice at a time: the longest the window waited
// in any one step (the figure) and the whole time until the file was there.
void BM_KeepTheRecoveryCopy(benchmark::State& state) {
    TMainForm& form = OpenWindow();
    const QString path = form.Recovery().FilePath();
    for (auto _ : state) {
        QFile::remove(path);
        form.Document().SetCellText(1, 1, "changed");
        QElapsedTimer whole;
        whole.start();
        form.Recovery().WriteSoon();
        double longest = static_cast<double>(whole.nsecsElapsed()) / 1e6;
        while (!QFile::exists(path)) {
            QElapsedTimer step;
            step.start();
            QApplication::processEvents();
            longest = std::max(longest, static_cast<double>(step.nsecsElapsed()) / 1e6);
        }
        state.SetIterationTime(longest / 1e3);
        state.counters["whole_ms"] = static_cast<double>(whole.nsecsElapsed()) / 1e6;
    }
}

}  // namespace

BENCHMARK(BM_ConvertLargeCsv)->Apply(FiveWindowRuns);
BENCHMARK(BM_OpenLargeCsvInTheWindow)->Apply(FiveWindowRuns);
BENCHMARK_CAPTURE(BM_CommandInTheOpenWindow, insert_column, "列の挿入(&I)")->Apply(FiveWindowRuns);
BENCHMARK_CAPTURE(BM_CommandInTheOpenWindow, delete_column, "列の削除(&L)")->Apply(FiveWindowRuns);
BENCHMARK_CAPTURE(BM_CommandInTheOpenWindow, insert_row, "行の挿入(&N)")->Apply(FiveWindowRuns);
BENCHMARK_CAPTURE(BM_CommandInTheOpenWindow, delete_row, "行の削除(&W)")->Apply(FiveWindowRuns);
BENCHMARK_CAPTURE(BM_CommandInTheOpenWindow, insert_cell, "セルを挿入して右詰め(&S)")
    ->Apply(FiveWindowRuns);
BENCHMARK_CAPTURE(BM_CommandInTheOpenWindow, clear_cell, "内容の削除(&D)")->Apply(FiveWindowRuns);
BENCHMARK(BM_MoveInTheOpenWindow)->Apply(FiveWindowRuns);
BENCHMARK(BM_KeepTheRecoveryCopy)->Apply(FiveWindowRuns);

int main(int argc, char** argv) {
    return RunWindowBenchmarks(argc, argv);
}
