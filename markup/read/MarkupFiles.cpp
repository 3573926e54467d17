/*
 * Reads one markup file into a table document, adding the file's name to each limit refusal, to a
 * missing-table error and to the message of what was left out.
 */
#include "MarkupFiles.h"

#include "Files.h"
#include "MarkupLimits.h"
#include "MarkupParser.h"
#include "TableDocument.h"

std::string LoadMarkupFile(TTableDocument& document, const std::string& path,
                           const TMarkupReadOptions& options) {
    const TMarkupReadResult read = [&] {
        try {
            return ReadMarkup(ReadBoundedFileBytes(path), options);
        } catch (const EMarkupLimit& e) {
            throw EMarkupLimit("ファイル " + path + ": " + e.what());
        }
    }();
    RequireTable(read, "ファイル " + path);
    // Reached only when reading and RequireTable have not thrown, so any refusal leaves the
    // document untouched.
    document.LoadContent(read.Content);
    const std::string leftOut = LeftOutMessage(read);
    return leftOut.empty() ? std::string() : "ファイル " + path + ": " + leftOut;
}
