#include <QApplication>

#include "ApplicationIdentity.h"
#include "Converter.h"
#include "Files.h"
#include "MainForm.h"
#include "QtTranslation.h"

int main(int argc, char** argv) {
    // The converter needs no display: answer it before any window system is touched.
    if (const std::optional<int> code = RunWithoutWindow(argc, argv)) {
        return *code;
    }
    // The output's temporary files go with the window when the desktop ends it.
    RemoveTemporaryFilesOnSignals();
    QApplication app(argc, argv);
    SetApplicationIdentity();
    InstallQtJapanese();
    QStringList arguments = QApplication::arguments();
    arguments.removeFirst();
    TMainForm form(arguments);
    form.show();
    return QApplication::exec();
}
