#include "MarkupOutput.h"

#include "Files.h"
#include "HeaderIds.h"
#include "MarkupBuilder.h"
#include "MarkupDocument.h"
#include "MarkupStream.h"
#include "TableDocument.h"
#include "TableFiles.h"
#include "TempFiles.h"
#include "XdomUtil.h"

namespace {

void RemoveAll(std::string& text, std::string_view pattern) {
    std::string result;
    result.reserve(text.size());
    std::size_t start = 0;
    for (std::size_t found; (found = text.find(pattern, start)) != std::string::npos;
         start = found + pattern.size()) {
        result.append(text, start, found - start);
    }
    result.append(text, start, std::string::npos);
    text = std::move(result);
}

}  // namespace

TMarkupWriter::TMarkupWriter() {
    DomToXmlParser1.SetDOMImpl(&DomImplementation1);
    DomToXmlParser1.SetUseByteOrderMark(false);
}

bool TMarkupWriter::WriteMarkup(const TTableDocument& table, const TOutputPreferences& preferences,
                                TStream& stream) {
    // headers/id is planned over the whole output, laid out first; the rows then stream as
    // they do without it, each cell taking what the plan gives it.
    if (preferences.HeadersIds) {
        const THeaderIds plan =
            PlanHeaderIds(LayoutTables(table.Grid(), table.Model(), preferences));
        return WriteTableMarkup(table.Grid(), table.Model(), preferences, stream, nullptr, &plan);
    }
    return WriteTableMarkup(table.Grid(), table.Model(), preferences, stream);
}

bool TMarkupWriter::WriteMarkupTree(const TTableDocument& table,
                                    const TOutputPreferences& preferences, TStream& stream) {
    // Both documents go back to the factory when the run ends, however it ends.
    const TdomDocumentHandle source = DomImplementation1.createScopedDocument(u"body");
    BuildTableTree(table, preferences, *source, *source->documentElement());
    const TdomDocumentHandle copy = DomImplementation1.createScopedDocument(u"body");
    // The HTML profile's caption may hold the details of the summary: it stays on one line,
    // as a caption always is.
    IndentedCopy(*copy, *source->documentElement(), *copy->documentElement(), 0,
                 preferences.IndentUnit(),
                 preferences.Profile == TOutputProfile::opHtml ? u"tr,caption" : u"tr");
    bool written = true;
    for (const TdomNode* child : copy->documentElement()->childNodes()) {
        written = DomToXmlParser1.writeNode(child, "UTF-8", &stream) && written;
    }
    return written;
}

std::string TMarkupWriter::MarkupBytes(const TTableDocument& table,
                                       const TOutputPreferences& preferences) {
    TMemoryStream stream;
    WriteMarkup(table, preferences, stream);
    return stream.Data();
}

std::string JoinLinesCrLf(std::string_view text) {
    std::string joined;
    joined.reserve(text.size() + text.size() / 16);
    VisitLines(text, [&](std::string_view line) {
        joined.append(line);
        joined += "\r\n";
    });
    return joined;
}

std::string TMarkupWriter::GetMarkupText(const TTableDocument& table,
                                         const TOutputPreferences& preferences) {
    const std::string bytes = MarkupBytes(table, preferences);
    TTempFile file(".tmp");
    file.Write(bytes);
    std::string text;
    try {
        text = JoinLinesCrLf(ReadFileBytes(file.Path()));
    } catch (...) {
        file.Keep();  // a file that could not be read back stays for the user to look at
        throw;
    }
    RemoveAll(text, "<body>");
    RemoveAll(text, "</body>");
    return text;
}

std::string TMarkupWriter::DocumentBytes(const TTableDocument& table,
                                         const TOutputPreferences& preferences,
                                         const std::string& path) {
    // The markup first: a table that cannot be written fails before the page is made.
    const std::string markup = MarkupBytes(table, preferences);
    if (preferences.Document == TMarkupDocument::mdFragment) {
        return markup;
    }
    return DocumentStart(preferences, DocumentTitle(table, path)) + markup +
           DocumentEnd(preferences);
}

void TMarkupWriter::SaveMarkup(const TTableDocument& table, const TOutputPreferences& preferences,
                               const std::string& path) {
    SaveFileAtomically(path, DocumentBytes(table, preferences, path));
}
