/*
 * Buffers output for every format writer and passes it to the stream in chunks of kChunkSize
 * bytes. The first refused write is remembered: later bytes are dropped, and Finish reports the
 * failure. Notes are kept once each, in the order they arrive. MakeExportWriter picks a writer
 * from the format, passing it only the options that writer reads, and throws for HTML.
 */
#include "ExportTable.h"

#include <algorithm>

#include "DelimitedWriter.h"
#include "JsonWriter.h"
#include "LatexWriter.h"
#include "MarkdownWriter.h"
#include "Stream.h"

bool TExportWriter::Finish() {
    // EndRun runs before the last flush so a writer's closing bytes, such as a held LaTeX document
    // or the outer JSON bracket, still reach the stream.
    EndRun();
    Flush();
    return !FFailed;
}

void TExportWriter::FlushIfFull() {
    if (FOut.size() >= kChunkSize) {
        Flush();
    }
}

void TExportWriter::Flush() {
    // After a failure, later buffers are discarded rather than written, so the output never
    // continues past a gap. The buffer is cleared either way so it does not grow.
    if (!FFailed && !FOut.empty() && !FStream.Write(FOut)) {
        FFailed = true;
    }
    FOut.clear();
}

void TExportWriter::Note(std::string note) {
    // The same note can come up once per table, such as a needed package; it is listed only once.
    if (std::find(FNotes.begin(), FNotes.end(), note) == FNotes.end()) {
        FNotes.push_back(std::move(note));
    }
}

std::unique_ptr<TExportWriter> MakeExportWriter(TExportFormat format, const TExportOptions& options,
                                                TStream& stream) {
    switch (format) {
        case TExportFormat::efMarkdown:
            return std::make_unique<TMarkdownWriter>(stream, options.MarkdownSpans);
        case TExportFormat::efLatex:
            return std::make_unique<TLatexWriter>(stream, options.LatexDocument,
                                                  options.LatexBoldHeaders);
        case TExportFormat::efCsv:
            return std::make_unique<TDelimitedWriter>(stream, ',', options.CsvBom);
        case TExportFormat::efTsv:
            return std::make_unique<TDelimitedWriter>(stream, '\t', options.CsvBom);
        case TExportFormat::efJson:
            return std::make_unique<TJsonWriter>(stream, options.JsonNumbers);
        case TExportFormat::efHtml:
            break;
    }
    // Reached for efHtml and for any value outside the listed cases.
    throw std::invalid_argument("HTML is written by the markup writer");
}
