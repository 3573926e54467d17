#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "BookFiles.h"
#include "Files.h"
#include "SheetErrors.h"
#include "SheetTestSupport.h"
#include "TableSource.h"

using ::testing::HasSubstr;
using ::testing::Not;

// A part that inflates far beyond its compressed size ends the reading at the limit, with a
// message naming the part, before the memory is spent; its declared size is not trusted.
TEST(HostileBook, AZipBombEndsWithTheNameOfItsPart) {
    TZipParts parts = XlsxParts("<sheetData/>");
    parts.back().second =
        "<sst xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\"><si><t>" +
        std::string(64 * 1024 * 1024, 'a') + "</t></si></sst>";
    const std::string path = WriteZip("bomb.xlsx", parts);
    ASSERT_LT(ReadFileBytes(path).size(), 1024u * 1024);
    try {
        ReadSheetOf(path);
        ADD_FAILURE() << "the bomb was read";
    } catch (const ESheetLimit& e) {
        EXPECT_THAT(e.what(), HasSubstr("xl/sharedStrings.xml"));
        EXPECT_THAT(e.what(), HasSubstr("ZIP 爆弾"));
    }
}

// An entity pointing at a file is never resolved: the part is refused and the file's text
// appears nowhere.
TEST(HostileBook, AnExternalEntityIsNeverResolved) {
    const std::string secret = WriteTestFile("secret.txt", "秘密の中身");
    TZipParts parts =
        XlsxParts("<sheetData><row r=\"1\"><c r=\"A1\" t=\"s\"><v>0</v></c></row></sheetData>");
    parts.back().second = "<?xml version=\"1.0\"?><!DOCTYPE sst [<!ENTITY x SYSTEM \"file://" +
                          secret +
                          "\">]><sst xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/"
                          "2006/main\"><si><t>&x;</t></si></sst>";
    const std::string path = WriteZip("entity.xlsx", parts);
    try {
        const TSheetReadResult read = ReadSheetOf(path);
        for (const auto& row : Texts(read.Content)) {
            for (const std::string& text : row) {
                EXPECT_THAT(text, Not(HasSubstr("秘密")));
            }
        }
    } catch (const ESheetError& e) {
        EXPECT_THAT(e.what(), Not(HasSubstr("秘密")));
        EXPECT_THAT(e.what(), HasSubstr("文書型宣言"));
    }
}

// Files that are no book, or a book the reader cannot open, end with what they are and what to
// do; each is judged by its bytes, whatever its name.
TEST(HostileBook, NoBookEndsWithWhatItIs) {
    const std::string valid = ZipBytes(XlsxParts("<sheetData/>"));
    const std::string ole = "\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1" + std::string(504, '\0');
    const auto wide = [](const std::string& name) {
        std::string bytes;
        for (const char c : name) {
            bytes += c;
            bytes += '\0';
        }
        return bytes;
    };
    const struct {
        const char* name;
        std::string bytes;
        const char* told;
    } kCases[] = {
        {"truncated.xlsx", valid.substr(0, valid.size() / 2), "途中で切れた"},
        {"encrypted.xlsx", ole + wide("EncryptedPackage"), "暗号化"},
        {"old.xls", ole + wide("Workbook"), ".xls"},
        {"binary.xlsb", ZipBytes({{"[Content_Types].xml", "<Types/>"}, {"xl/workbook.bin", "x"}}),
         ".xlsb"},
        {"letter.docx",
         ZipBytes({{"[Content_Types].xml", "<Types/>"}, {"word/document.xml", "<d/>"}}),
         "表計算のファイル"},
        {"broken.xlsx", ZipBytes(XlsxParts("<sheetData><row><c></row>")),
         "XML として壊れている"},
        // Entities that expand to a billion: the declaration alone ends the reading.
        {"laughs.ods",
         ZipBytes({{"mimetype", "application/vnd.oasis.opendocument.spreadsheet"},
                   {"content.xml",
                    "<?xml version=\"1.0\"?><!DOCTYPE d [<!ENTITY a \"aaaaaaaaaa\">"
                    "<!ENTITY b \"&a;&a;&a;&a;&a;&a;&a;&a;&a;&a;\">"
                    "<!ENTITY c \"&b;&b;&b;&b;&b;&b;&b;&b;&b;&b;\">]><d>&c;</d>"}}),
         "文書型宣言"},
    };
    for (const auto& c : kCases) {
        SCOPED_TRACE(c.name);
        const std::string path = WriteTestFile(c.name, c.bytes);
        try {
            if (JudgeTableBytes(path, c.bytes) == TTableFileKind::tkSheet) {
                ReadSheetOf(path);
            }
            ADD_FAILURE() << "it was read";
        } catch (const std::runtime_error& e) {
            EXPECT_THAT(e.what(), HasSubstr(c.told));
            EXPECT_THAT(e.what(), HasSubstr(path));
        }
    }
}

// The one rule for every input: binary files are never text, text goes by name and content.
TEST(TableSource, JudgesEveryInputByItsContent) {
    const struct {
        const char* name;
        std::string bytes;
        std::optional<TTableFileKind> kind;  // nothing: refused
    } kCases[] = {
        {"book.csv", ZipBytes(XlsxParts("<sheetData/>")), TTableFileKind::tkSheet},
        {"noname", ZipBytes(OdsParts("")), TTableFileKind::tkSheet},
        {"page.pdf.csv", "%PDF-1.7\n%\xE2\xE3\xCF\xD3\n", std::nullopt},
        {"photo.csv", "\xFF\xD8\xFF\xE0\0\x10JFIF\0", std::nullopt},
        {"anim", "GIF89a\x01\0\x01\0", std::nullopt},
        {"zeros", std::string("ab\0\0\0cd", 7), std::nullopt},
        {"zeros-to-the-end.csv", std::string("a,b\n\0\0\0\0", 8), TTableFileKind::tkCsv},
        {"zero.csv", std::string("a,b\n\0c", 6), TTableFileKind::tkCsv},
        {"utf16.csv",
         std::string("\xFF\xFE"
                     "a\0,\0b\0",
                     8),
         TTableFileKind::tkCsv},
        {"table.txt", "<table><tr><td>x</td></tr></table>", TTableFileKind::tkMarkup},
        {"data.txt", "a,b\nc,d\n", TTableFileKind::tkCsv},
    };
    for (const auto& c : kCases) {
        SCOPED_TRACE(c.name);
        const std::string path = WriteTestFile(c.name, c.bytes);
        if (c.kind) {
            EXPECT_EQ(JudgeTableFile(path), *c.kind);
        } else {
            try {
                JudgeTableFile(path);
                ADD_FAILURE() << "it was taken for a table";
            } catch (const std::runtime_error& e) {
                EXPECT_THAT(e.what(), HasSubstr(path));
            }
        }
    }
}
