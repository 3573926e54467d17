// Opening a 100,000 × 20 CSV in the window (file read, grid, model, the window painted once)
// beside `quillet --convert` of the same file, in one run: the window's figure is meant to stay
// within five times the converter's. Then a command and a selection on the open table. Run it
// under /usr/bin/time -v for the memory peak.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <unistd.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QTemporaryDir>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>

#include "Converter.h"
#include "FileDescriptor.h"
#include "MainForm.h"
#include "OutputPreferences.h"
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

}  // namespace

BENCHMARK(BM_ConvertLargeCsv)->Apply(FiveWindowRuns);
BENCHMARK(BM_OpenLargeCsvInTheWindow)->Apply(FiveWindowRuns);

int main(int argc, char** argv) {
    return RunWindowBenchmarks(argc, argv);
}
