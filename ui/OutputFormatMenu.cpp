/*
 * Fills a menu with an exclusive group of five format items, then a separator and one checkable
 * item for each format's choice. Each item reads the present preferences through FCurrent, changes
 * one field in that copy and hands it to FChanged; no preferences are stored here. Show sets the
 * check marks from the preferences when the object is built and again each time the menu is about
 * to open, so the marks follow changes made elsewhere.
 */
#include "OutputFormatMenu.h"

#include <QAction>
#include <QActionGroup>
#include <QMenu>
#include <QString>

namespace {

struct TFormatItem {
    TExportFormat Format;
    const char* Caption;
};

// The format items in menu order. Each action carries its format as an int in its data, and Show
// and FormatAction match against that value.
constexpr TFormatItem kFormatItems[] = {
    {TExportFormat::efHtml, "HTML/XHTML(&H)"}, {TExportFormat::efMarkdown, "Markdown(&M)"},
    {TExportFormat::efLatex, "LaTeX(&L)"},     {TExportFormat::efCsv, "CSV(&C)"},
    {TExportFormat::efJson, "JSON(&J)"},
};

}  // namespace

TOutputFormatMenu::TOutputFormatMenu(QMenu& menu, TCurrent current, TChanged changed)
    : FCurrent(std::move(current)), FChanged(std::move(changed)), FGroup(new QActionGroup(&menu)) {
    FGroup->setExclusive(true);
    for (const TFormatItem& item : kFormatItems) {
        QAction* action = menu.addAction(QString::fromUtf8(item.Caption));
        action->setCheckable(true);
        action->setData(static_cast<int>(item.Format));
        FGroup->addAction(action);
        const TExportFormat format = item.Format;
        // The connection ends with the menu. The lambda captures this, so the object must live as
        // long as the menu's actions.
        QObject::connect(action, &QAction::triggered, &menu, [this, format] {
            TOutputPreferences preferences = FCurrent();
            // Choosing the format already in use does not call FChanged.
            if (preferences.Format != format) {
                preferences.Format = format;
                FChanged(preferences);
            }
        });
    }
    menu.addSeparator();
    FMarkdownFill = AddChoice(
        menu, "Markdown: 結合したセルをテキストで埋める(&F)", [](TOutputPreferences& p, bool on) {
            p.Export.MarkdownSpans = on ? TMarkdownSpans::msFill : TMarkdownSpans::msHtml;
        });
    FLatexDocument = AddChoice(menu, "LaTeX: 組版できる文書にする(&D)",
                               [](TOutputPreferences& p, bool on) { p.Export.LatexDocument = on; });
    FLatexBold = AddChoice(menu, "LaTeX: 見出しのセルを太字にする(&B)",
                           [](TOutputPreferences& p, bool on) { p.Export.LatexBoldHeaders = on; });
    FCsvBom = AddChoice(menu, "CSV: バイト順マークを付ける(&O)",
                        [](TOutputPreferences& p, bool on) { p.Export.CsvBom = on; });
    FJsonNumbers = AddChoice(menu, "JSON: 数値を数値として書く(&N)",
                             [](TOutputPreferences& p, bool on) { p.Export.JsonNumbers = on; });
    QObject::connect(&menu, &QMenu::aboutToShow, &menu, [this] { Show(FCurrent()); });
    Show(FCurrent());
}

QAction* TOutputFormatMenu::AddChoice(QMenu& menu, const char* caption,
                                      void (*set)(TOutputPreferences&, bool checked)) {
    QAction* action = menu.addAction(QString::fromUtf8(caption));
    action->setCheckable(true);
    // checked is the action's state after the toggle, so set writes the choice as the item now
    // shows it. FChanged is called even when the value does not change.
    QObject::connect(action, &QAction::triggered, &menu, [this, set](bool checked) {
        TOutputPreferences preferences = FCurrent();
        set(preferences, checked);
        FChanged(preferences);
    });
    return action;
}

void TOutputFormatMenu::Show(const TOutputPreferences& preferences) {
    for (QAction* action : FGroup->actions()) {
        action->setChecked(action->data().toInt() == static_cast<int>(preferences.Format));
    }
    FMarkdownFill->setChecked(preferences.Export.MarkdownSpans == TMarkdownSpans::msFill);
    FLatexDocument->setChecked(preferences.Export.LatexDocument);
    FLatexBold->setChecked(preferences.Export.LatexBoldHeaders);
    FCsvBom->setChecked(preferences.Export.CsvBom);
    FJsonNumbers->setChecked(preferences.Export.JsonNumbers);
}

QAction* TOutputFormatMenu::FormatAction(TExportFormat format) const {
    for (QAction* action : FGroup->actions()) {
        if (action->data().toInt() == static_cast<int>(format)) {
            return action;
        }
    }
    // nullptr for a format that is not in kFormatItems.
    return nullptr;
}

// Joins the notes with a Japanese full stop between them and none after the last, so no notes give
// an empty string. An empty first note adds nothing, and no separator is put before the next note.
QString ExportNotesText(const std::vector<std::string>& notes) {
    QString text;
    for (const std::string& note : notes) {
        if (!text.isEmpty()) {
            text += QStringLiteral("。");
        }
        text += QString::fromStdString(note);
    }
    return text;
}
