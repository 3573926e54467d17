#include <QApplication>
#include <cstring>
#include <iostream>

#include "ApplicationIdentity.h"
#include "Converter.h"
#include "MainForm.h"
#include "QtTranslation.h"
#include "Version.h"

int main(int argc, char** argv) {
    // The converter needs no display: answer it before any window system is touched.
    if (argc > 1 &&
        (std::strcmp(argv[1], "--convert") == 0 || std::strcmp(argv[1], "--help") == 0)) {
        return RunConverterMain(argc, argv);
    }
    if (argc > 1 && std::strcmp(argv[1], "--version") == 0) {
        std::cout << QuilletVersionText();
        return 0;
    }
    QApplication app(argc, argv);
    SetApplicationIdentity();
    InstallQtJapanese();
    QStringList arguments = QApplication::arguments();
    arguments.removeFirst();
    TMainForm form(arguments);
    form.show();
    return QApplication::exec();
}
