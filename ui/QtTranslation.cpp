#include "QtTranslation.h"

#include <QCoreApplication>
#include <QLibraryInfo>
#include <QLocale>
#include <QTranslator>
#include <cstring>

namespace {

// Qt's Japanese catalog lacks the file dialog's words for a folder's kind, which would stand in
// English beside the Japanese of the rest of the dialog.
struct TMissingWord {
    const char* Context;
    const char* Source;
    const char* Japanese;
};

constexpr TMissingWord kMissingWords[] = {
    {"QAbstractFileIconProvider", "Folder", "フォルダー"},
    {"QAbstractFileIconProvider", "Drive", "ドライブ"},
    {"QAbstractFileIconProvider", "Shortcut", "ショートカット"},
    {"QAbstractFileIconProvider", "Unknown", "不明"},
};

class TQtJapanese : public QTranslator {
public:
    using QTranslator::QTranslator;

    QString translate(const char* context, const char* sourceText, const char* disambiguation,
                      int n) const override {
        QString text = QTranslator::translate(context, sourceText, disambiguation, n);
        if (!text.isEmpty() || !context || !sourceText) {
            return text;
        }
        for (const TMissingWord& word : kMissingWords) {
            if (std::strcmp(context, word.Context) == 0 &&
                std::strcmp(sourceText, word.Source) == 0) {
                return QString::fromUtf8(word.Japanese);
            }
        }
        return text;
    }
};

}  // namespace

QTranslator* InstallQtJapanese() {
    // The program speaks Japanese whatever the desktop's language, so Qt's dialogs do too.
    auto* translator = new TQtJapanese(QCoreApplication::instance());
    if (!translator->load(QLocale(QLocale::Japanese, QLocale::Japan), QStringLiteral("qtbase"),
                          QStringLiteral("_"),
                          QLibraryInfo::path(QLibraryInfo::TranslationsPath))) {
        delete translator;
        return nullptr;
    }
    QCoreApplication::installTranslator(translator);
    return translator;
}
