/*
 * Reads the file's bytes, parses them as markup, requires a table, loads the content into the
 * document, and returns a message prefixed with the path when something was left out, otherwise an
 * empty string.
 */
#include "MarkupFiles.h"

#include "Files.h"
#include "MarkupParser.h"
#include "TableDocument.h"

std::string LoadMarkupFile(TTableDocument& document, const std::string& path,
                           const TMarkupReadOptions& options) {
    const TMarkupReadResult read = ReadMarkup(ReadRegularFileBytes(path), options);
    RequireTable(read, "ファイル " + path);
    document.LoadContent(read.Content);
    const std::string leftOut = LeftOutMessage(read);
    return leftOut.empty() ? std::string() : "ファイル " + path + ": " + leftOut;
}
