#include "SelectedCellsPage.h"

#include <QCheckBox>
#include <QAbstractItemView>
#include <QComboBox>
#include <QEvent>
#include <utility>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>
#include <algorithm>
#include <string>

#include "AttributeList.h"
#include "AttributeListEditor.h"
#include "CellAnnouncement.h"
#include "TableModel.h"

namespace {

// Dark amber: a warning, readable on the page's light background (contrast above 4.5:1).
constexpr const char* kWarningColor = "#9c4a00";

QString Escaped(const std::string& text) {
    return QString::fromStdString(text).toHtmlEscaped();
}

// A screen reader reads a cell whole, but a label of millions of characters takes the window
// seconds to lay out at each move: the page shows and describes the start of a longer text.
constexpr std::size_t kShownTextBytes = 2000;

std::string Shortened(std::string text) {
    if (text.size() <= kShownTextBytes) {
        return text;
    }
    std::size_t cut = kShownTextBytes;
    while (cut > 0 && (static_cast<unsigned char>(text[cut]) & 0xC0) == 0x80) {
        --cut;  // not inside a UTF-8 sequence
    }
    text.resize(cut);
    return text + "…";
}

}  // namespace

TSelectedCellsPage::TSelectedCellsPage(QWidget* parent)
    : QWidget(parent),
      cbTh(new QCheckBox(QStringLiteral("th"))),
      cbEm(new QCheckBox(QStringLiteral("em"))),
      lblScope(new QLabel(QStringLiteral("scope(&O)"))),
      cbScope(new QComboBox),
      lblHref(new QLabel(QStringLiteral("ハイパーリンク"))),
      leHref(new QLineEdit),
      btnSpan(new QPushButton(QStringLiteral("セルを結合"))),
      btnUnspan(new QPushButton(QStringLiteral("結合を解除"))),
      btnSetAttribute(new QPushButton(QStringLiteral("属性を設定"))),
      btnDeleteAttribute(new QPushButton(QStringLiteral("属性を削除"))),
      lAttributes(new TAttributeListEditor),
      lblReadAloud(new QLabel(QStringLiteral("読み上げ"))),
      lblAnnouncement(new QLabel) {
    lblReadAloud->setBuddy(lblAnnouncement);
    lblAnnouncement->setWordWrap(true);
    lblAnnouncement->setTextFormat(Qt::RichText);
    lblAnnouncement->setTextInteractionFlags(Qt::TextSelectableByMouse |
                                             Qt::TextSelectableByKeyboard);
    lblAnnouncement->setFocusPolicy(Qt::StrongFocus);
    lblAnnouncement->setAccessibleName(lblReadAloud->text());
    lblAnnouncement->setMinimumHeight(lblAnnouncement->fontMetrics().lineSpacing() * 2);
    lblAnnouncement->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    // The values a header cell needs; colgroup has no column groups to name in this markup.
    cbScope->addItem(QStringLiteral("なし"), QString());
    cbScope->addItem(QStringLiteral("col (列の見出し)"), QStringLiteral("col"));
    cbScope->addItem(QStringLiteral("row (行の見出し)"), QStringLiteral("row"));
    cbScope->addItem(QStringLiteral("rowgroup (行グループの見出し)"), QStringLiteral("rowgroup"));
    lblScope->setBuddy(cbScope);
    cbScope->setAccessibleName(QStringLiteral("scope"));
    // Its choices are read whole, in the box and in its list, however narrow the panel is.
    cbScope->setSizeAdjustPolicy(QComboBox::AdjustToContents);
    cbScope->setSizePolicy(QSizePolicy::Minimum, QSizePolicy::Fixed);
    int longest = 0;
    for (int i = 0; i < cbScope->count(); ++i) {
        longest = std::max(longest,
                           cbScope->view()->fontMetrics().horizontalAdvance(cbScope->itemText(i)));
    }
    cbScope->view()->setMinimumWidth(longest + 4 * cbScope->view()->fontMetrics().averageCharWidth());
    lblHref->setBuddy(leHref);
    leHref->setAccessibleName(lblHref->text());
    btnUnspan->setEnabled(false);

    auto* layout = new QVBoxLayout(this);
    auto* flags = new QHBoxLayout;
    flags->addWidget(cbTh);
    flags->addWidget(cbEm);
    flags->addStretch();
    layout->addLayout(flags);
    // A line of its own: beside th and em the panel would squeeze it.
    auto* scope = new QHBoxLayout;
    scope->addWidget(lblScope);
    scope->addWidget(cbScope);
    scope->addStretch();
    layout->addLayout(scope);
    layout->addWidget(lblHref);
    layout->addWidget(leHref);
    auto* buttons = new QGridLayout;
    buttons->addWidget(btnSpan, 0, 0);
    buttons->addWidget(btnUnspan, 0, 1);
    buttons->addWidget(btnSetAttribute, 1, 0);
    buttons->addWidget(btnDeleteAttribute, 1, 1);
    layout->addLayout(buttons);
    layout->addWidget(lAttributes, 1);
    layout->addWidget(lblReadAloud);
    layout->addWidget(lblAnnouncement);

    // Every change of the user's reports an edit, by mouse, keyboard or the accessibility
    // interface's Toggle (which changes the box without a click); filling the boxes never does.
    for (QCheckBox* box : {cbTh, cbEm}) {
        connect(box, &QCheckBox::toggled, this, [this, box] {
            if (!FFilling) {
                emit PropertyEdited(box);
            }
        });
    }
    cbScope->view()->installEventFilter(this);
    connect(cbScope, &QComboBox::activated, this, [this](int index) {
        const bool fromPopup = std::exchange(FScopePopupShown, false);
        if (!FFilling) {
            emit ScopeChosen(cbScope->itemData(index).toString());
            if (fromPopup) {
                emit ScopeChoiceMade();
            }
        }
    });
    connect(leHref, &QLineEdit::textChanged, this, [this] {
        if (!FFilling) {
            emit PropertyEdited(leHref);
        }
    });
    connect(lAttributes, &TAttributeListEditor::StringsChange, this, [this] {
        if (!FFilling) {
            emit AttributesEdited();
        }
    });
}

void TSelectedCellsPage::ShowCell(const TTableCell& cell) {
    FFilling = true;
    const bool covered = cell.Cover != TCellCover::ccNone;
    for (QWidget* control :
         std::initializer_list<QWidget*>{cbTh, cbEm, lblHref, leHref, lAttributes, btnSpan,
                                         btnSetAttribute, btnDeleteAttribute}) {
        control->setEnabled(!covered);
    }
    btnUnspan->setEnabled(covered);
    // Only what differs is written: the panel is shown again after each of its own edits,
    // and rewriting an edit the user is typing in would move the cursor.
    const TAttributeLines shownLines = covered ? TAttributeLines{} : cell.Attributes();
    if (lAttributes->Lines() != shownLines) {
        lAttributes->SetLines(shownLines);
    }
    lblScope->setEnabled(!covered && cell.Th);
    cbScope->setEnabled(!covered && cell.Th);
    if (!covered) {
        // A value of another spelling shows as the one it means; one that means none of these
        // shows as none (the check names it).
        const QString scope =
            QString::fromStdString(std::string(AttributeValue(cell.Attributes(), "scope"))).toLower();
        const int index = cbScope->findData(scope);
        cbScope->setCurrentIndex(index < 0 ? 0 : index);
        cbTh->setChecked(cell.Th);
        cbEm->setChecked(cell.Em);
        const QString href = QString::fromStdString(cell.Href());
        if (leHref->text() != href) {
            leHref->setText(href);
        }
    }
    FFilling = false;
}

void TSelectedCellsPage::ShowAnnouncement(const TAnnouncement* announcement, bool entering) {
    if (!announcement) {
        lblAnnouncement->clear();
        lblAnnouncement->setAccessibleDescription({});
        return;
    }
    const std::string headers = announcement->HeaderPart();
    QString html = Escaped(announcement->TablePart(entering));
    if (!headers.empty()) {
        html += announcement->NoHeader()
                    ? QStringLiteral("<span style=\"color: %1; font-weight: bold;\">%2</span>")
                          .arg(QLatin1String(kWarningColor), Escaped(headers))
                    : Escaped(headers);
        html += QStringLiteral(" — ");
    }
    html += Escaped(Shortened(announcement->TextPart()));
    lblAnnouncement->setText(html);
    lblAnnouncement->setAccessibleDescription(
        QString::fromStdString(Shortened(announcement->Spoken(entering))));
}

void TSelectedCellsPage::ShowAnnouncementError(const QString& message) {
    lblAnnouncement->setText(message.toHtmlEscaped());
    lblAnnouncement->setAccessibleDescription(message);
}

QString TSelectedCellsPage::AnnouncementText() const {
    return lblAnnouncement->accessibleDescription();
}

bool TSelectedCellsPage::eventFilter(QObject* watched, QEvent* event) {
    if (watched == cbScope->view() && event->type() == QEvent::Show) {
        FScopePopupShown = true;
    }
    return QWidget::eventFilter(watched, event);
}
