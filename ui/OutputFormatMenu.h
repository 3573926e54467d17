#pragma once

#include <QString>
#include <functional>
#include <string>
#include <vector>

#include "OutputPreferences.h"

class QAction;
class QActionGroup;
class QMenu;

// 出力 ▸ 形式: the format 表示, クリップボードへ and ファイルに保存 give, one checked item of
// five, and below them the choices of the formats other than the markup. An item chosen hands
// the preferences with that choice to changed; the items show current() each time the menu
// opens.
class TOutputFormatMenu {
public:
    using TCurrent = std::function<TOutputPreferences()>;
    using TChanged = std::function<void(const TOutputPreferences&)>;

    TOutputFormatMenu(QMenu& menu, TCurrent current, TChanged changed);

    // Sets the items as preferences has them.
    void Show(const TOutputPreferences& preferences);

    QAction* FormatAction(TExportFormat format) const;
    QAction* MarkdownFillAction() const { return FMarkdownFill; }
    QAction* LatexDocumentAction() const { return FLatexDocument; }
    QAction* LatexBoldAction() const { return FLatexBold; }
    QAction* CsvBomAction() const { return FCsvBom; }
    QAction* JsonNumbersAction() const { return FJsonNumbers; }

private:
    // A checkable item whose toggling sets one choice.
    QAction* AddChoice(QMenu& menu, const char* caption,
                       void (*set)(TOutputPreferences&, bool checked));

    TCurrent FCurrent;
    TChanged FChanged;
    QActionGroup* FGroup;
    QAction* FMarkdownFill = nullptr;
    QAction* FLatexDocument = nullptr;
    QAction* FLatexBold = nullptr;
    QAction* FCsvBom = nullptr;
    QAction* FJsonNumbers = nullptr;
};

// The notes of an output as the status bar shows them, one after another (empty for none).
QString ExportNotesText(const std::vector<std::string>& notes);
