/*
 * Builds clipboard data for a grid range: tab-separated text always, and HTML only when the
 * range's markup can be made. The HTML is made by copying the range into a separate document and
 * writing that document as a fragment inside a minimal UTF-8 page.
 */
#include "GridClipboard.h"

#include <QMimeData>

#include "CellRange.h"
#include "MarkupOutput.h"
#include "TableDocument.h"

std::unique_ptr<QMimeData> TGridClipboard::RangeData(const TTableDocument& document,
                                                     const TGridRect& rect,
                                                     const TOutputPreferences& preferences) {
    auto data = std::make_unique<QMimeData>();
    data->setText(QString::fromStdString(RangeText(document.Grid(), document.Model(), rect)));
    // Any std::exception from building the markup leaves the data holding the text alone.
    try {
        data->setHtml(RangeHtml(document, rect, preferences));
    } catch (const std::exception&) {
        // The markup's own commands tell the user why it cannot be built; a copy must not fail
        // for it when its text alone serves.
    }
    return data;
}

QString TGridClipboard::RangeHtml(const TTableDocument& document, const TGridRect& rect,
                                  const TOutputPreferences& preferences) {
    TTableDocument range;
    range.LoadContent(RangeContent(document.Grid(), document.Model(), rect));
    TMarkupWriter writer;
    TOutputPreferences fragment = preferences;
    // Only the document kind changes; every other output preference holds for the fragment too.
    fragment.Document = TMarkupDocument::mdFragment;
    std::string body = writer.MarkupBytes(range, fragment);
    return QStringLiteral("<html><head><meta charset=\"utf-8\" /></head>") +
           QString::fromStdString(body) + QStringLiteral("</html>");
}
