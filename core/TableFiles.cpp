/*
 * Loads a ".csv" file into a TTableDocument. OpenTableFile checks the extension, and LoadCsvFile
 * reads the bytes. DecodeTableFile cuts them at the first zero byte, decodes them and splits them
 * into lines. LoadTableText then splits the lines on commas.
 */
#include "TableFiles.h"

#include "CodePage.h"
#include "DelimitedReader.h"
#include "Files.h"
#include "TableDocument.h"

bool HasCsvExtension(std::string_view path) {
    const std::size_t slash = path.rfind('/');
    const std::size_t dot = path.rfind('.');
    // A dot before the last slash belongs to a directory: "dir.csv/table" is refused, "data.CSV"
    // is accepted.
    if (dot == std::string_view::npos || (slash != std::string_view::npos && dot < slash)) {
        return false;
    }
    const std::string_view extension = path.substr(dot);
    // The extension includes its dot, so ".csv" is four bytes; ".csvx" fails here.
    if (extension.size() != 4) {
        return false;
    }
    constexpr std::string_view kCsv = ".csv";
    for (std::size_t i = 0; i < kCsv.size(); ++i) {
        char c = extension[i];
        if (c >= 'A' && c <= 'Z') {
            c = static_cast<char>(c - 'A' + 'a');
        }
        if (c != kCsv[i]) {
            return false;
        }
    }
    return true;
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
    // The zero byte ends the text before decoding, so binary tails never spoil the guess.
    const auto text = DecodeFileText(bytes.substr(0, bytes.find('\0')));
    if (!text) {
        throw EUnknownEncoding(path);
    }
    return SplitTextLines(*text);
}

void LoadCsvFile(TTableDocument& document, const std::string& path) {
    const std::string bytes = ReadFileBytes(path);
    document.LoadTableText(DecodeTableFile(bytes, path), TDelimiterKind::dkComma);
}

bool OpenTableFile(TTableDocument& document, const std::string& path) {
    // A file without the extension is never opened or read.
    if (!HasCsvExtension(path)) {
        return false;
    }
    LoadCsvFile(document, path);
    return true;
}
