#include <QApplication>
#include <cstring>

#include "Converter.h"
#include "MainForm.h"

int main(int argc, char** argv) {
    // The converter needs no display: answer it before any window system is touched.
    if (argc > 1 && (std::strcmp(argv[1], "--convert") == 0 ||
                     std::strcmp(argv[1], "--check") == 0 || std::strcmp(argv[1], "--help") == 0)) {
        return RunConverterMain(argc, argv);
    }
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("table要素の出力"));
    QStringList arguments = QApplication::arguments();
    arguments.removeFirst();
    TMainForm form(arguments);
    form.show();
    return QApplication::exec();
}
