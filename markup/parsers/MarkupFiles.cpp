#include "MarkupFiles.h"

#include "Files.h"
#include "MarkupParser.h"
#include "TableDocument.h"

std::string LoadMarkupFile(TTableDocument& document, const std::string& path,
                           std::string_view emptyCells) {
    const TMarkupReadResult read = ReadMarkup(ReadRegularFileBytes(path), emptyCells);
    RequireTable(read, "ファイル " + path);
    document.LoadContent(read.Content);
    const std::string leftOut = LeftOutMessage(read.LeftOut);
    return leftOut.empty() ? std::string() : "ファイル " + path + ": " + leftOut;
}
