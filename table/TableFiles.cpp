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

void LoadCsvFile(TTableDocument& document, const std::string& path) {
    const std::string bytes = ReadRegularFileBytes(path);
    document.LoadTableText(DecodeTableFile(bytes, path), TDelimiterKind::dkComma);
}

TSplitTable SplitTableData(const std::vector<std::string>& lines, TDelimiterKind kind) {
    return SplitLines(lines, kind, TTableDocument::CheckCapacity);
}

std::string PourCsvFile(TTableDocument& document, const std::string& path) {
    const std::string bytes = ReadRegularFileBytes(path);
    const std::string covered = CoveredTextMessage(
        document.PourData(SplitTableData(DecodeTableFile(bytes, path), TDelimiterKind::dkComma)));
    return covered.empty() ? std::string() : "ファイル " + path + ": " + covered;
}

bool OpenTableFile(TTableDocument& document, const std::string& path) {
    if (!HasCsvExtension(path)) {
        return false;
    }
    LoadCsvFile(document, path);
    return true;
}
