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

TTableFileKind TableFileKind(const std::string& path, std::string_view bytes) {
    if (HasMarkupExtension(path)) {
        return TTableFileKind::tkMarkup;
    }
    if (HasCsvExtension(path)) {
        return TTableFileKind::tkCsv;
    }
    // A text file holds no zero byte; UTF-16 has them everywhere, but only after its mark.
    const TTextStart start = ClassifyTextStart(bytes, true);
    const bool utf16 = start == TTextStart::tsUtf16Le || start == TTextStart::tsUtf16Be;
    const std::optional<std::string> text = DecodeFileText(bytes);
    if (!text || (!utf16 && bytes.find('\0') != std::string_view::npos)) {
        throw EUnknownEncoding(path);
    }
    std::string_view rest = *text;
    if (rest.starts_with("\xEF\xBB\xBF")) {
        rest.remove_prefix(3);
    }
    const std::size_t first = rest.find_first_not_of(" \t\r\n\f");
    if (first == std::string_view::npos || rest[first] != '<') {
        return TTableFileKind::tkCsv;
    }
    for (std::size_t at = rest.find('<', first); at != std::string_view::npos;
         at = rest.find('<', at + 1)) {
        if (AsciiSameText(rest.substr(at + 1, 5), "table")) {
            return TTableFileKind::tkMarkup;
        }
    }
    return TTableFileKind::tkCsv;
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
