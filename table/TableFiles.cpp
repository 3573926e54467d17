#include "TableFiles.h"

#include "AsciiText.h"
#include "CodePage.h"
#include "DelimitedReader.h"
#include "Files.h"
#include "TableDocument.h"

namespace {

// The extension from the last "." after the last "/", dot included; empty when there is none.
std::string_view Extension(std::string_view path) {
    const std::size_t slash = path.rfind('/');
    const std::size_t dot = path.rfind('.');
    if (dot == std::string_view::npos || (slash != std::string_view::npos && dot < slash)) {
        return {};
    }
    return path.substr(dot);
}

}  // namespace

bool HasCsvExtension(std::string_view path) {
    return AsciiSameText(Extension(path), ".csv");
}

bool HasMarkupExtension(std::string_view path) {
    const std::string_view extension = Extension(path);
    return AsciiSameText(extension, ".html") || AsciiSameText(extension, ".htm") ||
           AsciiSameText(extension, ".xhtml");
}

std::vector<std::string> SplitTextLines(std::string_view text) {
    std::vector<std::string> lines;
    TLineCutter cutter;
    const auto keep = [&](std::string& line) { lines.push_back(std::move(line)); };
    cutter.Feed(text, keep);
    cutter.Finish(keep);
    return lines;
}

std::vector<std::string> DecodeTableFile(std::string_view bytes, const std::string& path) {
    const auto text = DecodeFileText(bytes);
    if (!text) {
        throw EUnknownEncoding(path);
    }
    return SplitTextLines(*text);
}

TQuoteFindings LoadCsvFile(TTableDocument& document, const std::string& path,
                           TCsvQuotes quotes) {
    const std::string bytes = ReadRegularFileBytes(path);
    return document.LoadTableText(DecodeTableFile(bytes, path), TDelimiterKind::dkComma, quotes);
}

TSplitTable SplitTableData(const std::vector<std::string>& lines, TDelimiterKind kind,
                           TCsvQuotes quotes) {
    return SplitLines(lines, kind, TTableDocument::CheckCapacity, quotes);
}

std::string PourCsvFile(TTableDocument& document, const std::string& path, TCsvQuotes reading,
                        TQuoteFindings* quotes) {
    const std::string bytes = ReadRegularFileBytes(path);
    const TSplitTable data =
        SplitTableData(DecodeTableFile(bytes, path), TDelimiterKind::dkComma, reading);
    const std::string covered = CoveredTextMessage(document.PourData(data));
    if (quotes) {
        *quotes = data.Quotes;
    }
    return covered.empty() ? std::string() : "ファイル " + path + ": " + covered;
}

bool OpenTableFile(TTableDocument& document, const std::string& path, TCsvQuotes reading,
                   TQuoteFindings* quotes) {
    if (!HasCsvExtension(path)) {
        return false;
    }
    const TQuoteFindings found = LoadCsvFile(document, path, reading);
    if (quotes) {
        *quotes = found;
    }
    return true;
}

std::string QuoteFindingsMessage(const TQuoteFindings& quotes) {
    if (quotes.QuotesDiffer) {
        return "引用符 (\") の中に二重の引用符か改行があります。表計算ソフトと同じ標準の読み方 "
               "(RFC 4180) で読むと、違う表になります。";
    }
    if (quotes.Unterminated) {
        return "閉じられていない引用符 (\") があるため、そこから最後までを一つのセルとして"
               "読み込みました。";
    }
    return {};
}
