/*
 * Builds the preferences dialog's three tabs of controls and moves a TOutputPreferences into and
 * out of them. Fill shows stored preferences in the controls. Apply starts from a given value and
 * overwrites each field the controls define. accept calls Apply only to learn whether the controls
 * convert, and keeps the dialog open when they do not. The filler field's side label follows its
 * text through VisibleFiller. cbConfirmMerge is left alone by Fill and Apply and starts checked.
 */
#include "PreferenceForm.h"

#include "ErrorBox.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpression>
#include <QStringList>
#include <QTabWidget>
#include <QVBoxLayout>

#include "Convert.h"
#include "FirstField.h"
#include "ImeMode.h"

namespace {

// A labelled choice on its own line: the label is the box's buddy, and its caption without the
// access key is the box's accessible name.
void AddChoiceRow(QVBoxLayout& layout, QComboBox& box, const QString& caption,
                  const QStringList& items, const QString& toolTip) {
    box.addItems(items);
    auto* label = new QLabel(caption);
    label->setBuddy(&box);
    // The regex strips only a trailing access key in parentheses, so "マークアップの言語(&L)" gives the
    // accessible name "マークアップの言語"; a caption without one is kept whole.
    box.setAccessibleName(QString(caption).remove(QRegularExpression(QStringLiteral("\\(&.\\)$"))));
    box.setToolTip(toolTip);
    auto* row = new QHBoxLayout;
    row->addWidget(label);
    row->addWidget(&box);
    row->addStretch();
    layout.addLayout(row);
}

}  // namespace

// The customize hint with only the title hint asks for a title bar without the usual extra title
// buttons, and the fixed-size hint goes with the setFixedSize call at the end.
TPreferenceForm::TPreferenceForm(QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                          Qt::MSWindowsFixedSizeDialogHint),
      rbTabIndent(new QRadioButton(QStringLiteral("タブ"))),
      rbSpaceIndent(new QRadioButton(QStringLiteral("スペース"))),
      edtIndentWidth(new QLineEdit),
      cbEmptyCellsFilled(new QCheckBox(QStringLiteral("空白セル(td,th)には次の文字列を入れる"))),
      edtEmptyCells(new QLineEdit),
      lblEmptyCellsShown(new QLabel),
      cbBasicTable(new QCheckBox(QStringLiteral("Basic Tableを出力する"))),
      cbHeadersIds(new QCheckBox(QStringLiteral("複雑な表に headers/id を付ける"))),
      cbDocument(new QComboBox),
      cbProfile(new QComboBox),
      rbClassicCsv(new QRadioButton(QStringLiteral("従来どおり"))),
      rbStandardCsv(new QRadioButton(QStringLiteral("標準 (RFC 4180)"))),
      cbKeepPresentation(new QCheckBox(QStringLiteral(
          "HTML の見た目の属性も読み込む (style, align, 表計算ソフトの class など)"))),
      cbConfirmMerge(new QCheckBox(QStringLiteral("セルを結合する前に確認する(&M)"))) {
    setWindowTitle(QStringLiteral("設定"));

    auto* page = new QWidget;
    auto* pageLayout = new QVBoxLayout(page);
    auto* indentLabel = new QLabel(QStringLiteral("インデントの文字"));
    pageLayout->addWidget(indentLabel);
    auto* radios = new QHBoxLayout;
    radios->addWidget(rbTabIndent);
    radios->addWidget(rbSpaceIndent);
    radios->addStretch();
    pageLayout->addLayout(radios);
    // One group so that the two exclude each other; a stored code of another character
    // leaves both unchecked.
    auto* group = new QButtonGroup(this);
    group->addButton(rbTabIndent);
    group->addButton(rbSpaceIndent);

    auto* widthLabel = new QLabel(QStringLiteral("次の字数分インデントする"));
    widthLabel->setBuddy(edtIndentWidth);
    auto* widthRow = new QHBoxLayout;
    widthRow->addWidget(widthLabel);
    widthRow->addWidget(edtIndentWidth);
    pageLayout->addLayout(widthRow);
    // The label's text is read after the label is built, so the field's accessible name always
    // matches the caption that is shown.
    edtIndentWidth->setAccessibleName(widthLabel->text());

    pageLayout->addWidget(cbEmptyCellsFilled);
    edtEmptyCells->setAccessibleName(QStringLiteral("空白セルに入れる文字列"));
    // Closed, not off: the filler may be a full-width character that only the input method
    // composes.
    SetImeMode(*edtEmptyCells, TImeMode::imClose);
    edtEmptyCells->setPlaceholderText(QStringLiteral("（なし）"));
    auto* fillerRow = new QHBoxLayout;
    fillerRow->addWidget(edtEmptyCells, 1);
    fillerRow->addWidget(lblEmptyCellsShown);
    pageLayout->addLayout(fillerRow);
    // This runs on every text change, including the one Fill makes, so the label and the
    // accessible description always match the field. For a filler that shows itself, both are set
    // to empty.
    connect(edtEmptyCells, &QLineEdit::textChanged, this, [this](const QString& text) {
        lblEmptyCellsShown->setText(VisibleFiller(text));
        edtEmptyCells->setAccessibleDescription(VisibleFiller(text));
    });
    pageLayout->addWidget(cbBasicTable);
    pageLayout->addWidget(cbHeadersIds);

    // The list order must match TOutputProfile, because Fill and Apply convert the current index
    // to and from the enum with a plain cast.
    AddChoiceRow(*pageLayout, *cbProfile, QStringLiteral("マークアップの言語(&L)"),
                 {QStringLiteral("XHTML 1.0"), QStringLiteral("HTML")},
                 QStringLiteral("HTML にすると今の HTML の規格どおりに書きます: tfoot を最後に、"
                                "summary を caption の中の details に、廃止された属性 (align、"
                                "width など) は書きません"));
    // The same rule applies here with TMarkupDocument: reordering these three items would change
    // which document kind is stored.
    AddChoiceRow(
        *pageLayout, *cbDocument, QStringLiteral("保存するファイルの形(&D)"),
        {QStringLiteral("断片"), QStringLiteral("XHTML 文書"), QStringLiteral("HTML 文書")},
        QStringLiteral("文書にすると、ブラウザーでそのまま開けるページ (文字コードと "
                       "title 付き) を保存します。表示とクリップボードへは常に断片です"));
    pageLayout->addStretch();

    auto* pages = new QTabWidget;
    pages->addTab(page, QStringLiteral("出力"));
    pages->addTab(CreateReadingPage(), QStringLiteral("読み込み"));
    auto* editingPage = new QWidget;
    auto* editingLayout = new QVBoxLayout(editingPage);
    editingLayout->addWidget(cbConfirmMerge);
    editingLayout->addStretch();
    // Fill never sets this box, so it shows checked unless someone sets it after construction.
    cbConfirmMerge->setChecked(true);
    pages->addTab(editingPage, QStringLiteral("編集"));

    auto* buttons = new QDialogButtonBox;
    QPushButton* ok = buttons->addButton(QStringLiteral("OK"), QDialogButtonBox::AcceptRole);
    buttons->addButton(QStringLiteral("キャンセル"), QDialogButtonBox::RejectRole);
    ok->setDefault(true);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(pages);
    layout->addWidget(buttons);
    // The size is fixed only after all three tabs are in place, so the hint covers the largest
    // page.
    setFixedSize(sizeHint());
}

QWidget* TPreferenceForm::CreateReadingPage() {
    auto* page = new QWidget;
    auto* layout = new QVBoxLayout(page);
    auto* csvLabel = new QLabel(QStringLiteral("CSV の読み方"));
    layout->addWidget(csvLabel);
    auto* csvRadios = new QHBoxLayout;
    csvRadios->addWidget(rbClassicCsv);
    csvRadios->addWidget(rbStandardCsv);
    csvRadios->addStretch();
    layout->addLayout(csvRadios);
    rbClassicCsv->setAccessibleName(QStringLiteral("CSV の読み方: 従来どおり"));
    rbStandardCsv->setAccessibleName(QStringLiteral("CSV の読み方: 標準 (RFC 4180)"));
    // The group is parented to the page, which owns and deletes it, and it makes the two CSV
    // choices exclude each other.
    auto* csvGroup = new QButtonGroup(page);
    csvGroup->addButton(rbClassicCsv);
    csvGroup->addButton(rbStandardCsv);
    auto* csvNote = new QLabel(QStringLiteral(
        "標準では \"\" が \" 一つになり、引用符の中の改行がセルの中の改行になります。"));
    csvNote->setWordWrap(true);
    layout->addWidget(csvNote);
    layout->addWidget(cbKeepPresentation);
    layout->addStretch();
    return page;
}

// Only ASCII blanks and U+3000 are counted. For example, two blanks and one U+3000 give "（半角スペース 2
// 個、全角スペース 1 個）", while "a " gives 1 + 0, which is not 2, so the result is empty.
QString TPreferenceForm::VisibleFiller(const QString& text) {
    if (text.isEmpty()) {
        return {};
    }
    const qsizetype blanks = text.count(QLatin1Char(' '));
    const qsizetype wide = text.count(QChar(0x3000));
    if (blanks + wide != text.size()) {
        return {};
    }
    QStringList parts;
    if (blanks > 0) {
        parts << QStringLiteral("半角スペース %1 個").arg(blanks);
    }
    if (wide > 0) {
        parts << QStringLiteral("全角スペース %1 個").arg(wide);
    }
    return QStringLiteral("（%1）").arg(parts.join(QStringLiteral("、")));
}

void TPreferenceForm::Fill(const TOutputPreferences& preferences) {
    edtIndentWidth->setText(QString::number(preferences.IndentWidth));
    rbSpaceIndent->setChecked(preferences.IndentChar == TOutputPreferences::kIndentBlank);
    rbTabIndent->setChecked(preferences.IndentChar == TOutputPreferences::kIndentTab);
    edtEmptyCells->setText(QString::fromStdString(preferences.EmptyCells));
    // The box follows whether the stored filler is empty, and the field shows the filler in either
    // case.
    cbEmptyCellsFilled->setChecked(!preferences.EmptyCells.empty());
    cbBasicTable->setChecked(preferences.BasicTable);
    cbHeadersIds->setChecked(preferences.HeadersIds);
    cbDocument->setCurrentIndex(static_cast<int>(preferences.Document));
    cbProfile->setCurrentIndex(static_cast<int>(preferences.Profile));
    rbStandardCsv->setChecked(preferences.CsvQuotes == TCsvQuotes::cqStandard);
    rbClassicCsv->setChecked(preferences.CsvQuotes == TCsvQuotes::cqClassic);
    cbKeepPresentation->setChecked(preferences.KeepPresentation);
}

TOutputPreferences TPreferenceForm::Apply(const TOutputPreferences& current) const {
    TOutputPreferences result = current;
    // StrToInt throws for text that is not an integer, which stops Apply before it returns
    // anything. CheckedIndentWidth then decides what happens to the converted number.
    result.IndentWidth =
        TOutputPreferences::CheckedIndentWidth(StrToInt(edtIndentWidth->text().toStdString()));
    // When neither indent button is checked, IndentChar keeps the value from current.
    if (rbSpaceIndent->isChecked()) {
        result.IndentChar = TOutputPreferences::kIndentBlank;
    } else if (rbTabIndent->isChecked()) {
        result.IndentChar = TOutputPreferences::kIndentTab;
    }
    // Unchecking the box stores an empty filler even when the field still holds text.
    result.EmptyCells =
        cbEmptyCellsFilled->isChecked() ? edtEmptyCells->text().toStdString() : std::string();
    result.BasicTable = cbBasicTable->isChecked();
    result.HeadersIds = cbHeadersIds->isChecked();
    result.Document = static_cast<TMarkupDocument>(cbDocument->currentIndex());
    result.Profile = static_cast<TOutputProfile>(cbProfile->currentIndex());
    // Unlike the indent choice, the CSV choice never keeps current: with neither button checked,
    // it becomes classic.
    result.CsvQuotes = rbStandardCsv->isChecked() ? TCsvQuotes::cqStandard : TCsvQuotes::cqClassic;
    result.KeepPresentation = cbKeepPresentation->isChecked();
    return result;
}

void TPreferenceForm::accept() {
    // The result is computed over default preferences and thrown away; only the exception matters
    // here.
    try {
        (void)Apply(TOutputPreferences());
    } catch (const std::exception& e) {
        TErrorBox::Show(this, TErrorBox::MessageOf(e));
        // Focus goes to the indent width field, the field whose text Apply converts with StrToInt.
        FocusFirstField(edtIndentWidth);
        return;
    }
    QDialog::accept();
}

void TPreferenceForm::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    // The focus is set after the base class has shown the dialog, and this happens on every
    // opening.
    FocusFirstField(edtIndentWidth);
}
