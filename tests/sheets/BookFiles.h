/*
 * Builds spreadsheet files for the tests in two ways. TTestXlsx drives libxlsxwriter for books it
 * can write. ZipBytes packs any list of named parts into an in-memory zip with libzip, for files
 * libxlsxwriter cannot make. XlsxParts and OdsParts return the parts of a minimal book as a plain
 * vector, so a test can replace or truncate a part before zipping; a part swapped with
 * parts.back() lands on the shared strings of an xlsx. WriteZip zips the parts and saves the bytes
 * in the test folder through WriteTestFile.
 */
#pragma once

#include <xlsxwriter.h>
#include <zip.h>

#include <gtest/gtest.h>
#include <string>
#include <utility>
#include <vector>

#include "TestEnv.h"

// A book written by libxlsxwriter into the test folder; Save closes it, which writes the file.
class TTestXlsx {
public:
    // The workbook is created at construction, but its file exists only once the book is closed.
    // Save closes it and checks the result. If Save is never called, the destructor closes it and
    // the outcome goes unchecked.
    explicit TTestXlsx(const std::string& name)
        : FPath((TestRoot() / name).string()), FBook(workbook_new(FPath.c_str())) {}
    // Copies are deleted because each copy's destructor would close the same workbook pointer.
    TTestXlsx(const TTestXlsx&) = delete;
    TTestXlsx& operator=(const TTestXlsx&) = delete;
    ~TTestXlsx() {
        if (FBook) {
            workbook_close(FBook);
        }
    }

    lxw_worksheet* Sheet(const char* name) { return workbook_add_worksheet(FBook, name); }
    // A cell format showing numbers by code.
    lxw_format* NumberFormat(const char* code) {
        lxw_format* format = workbook_add_format(FBook);
        format_set_num_format(format, code);
        return format;
    }
    // The id is cast to uint8_t, so an id above 255 wraps before it reaches libxlsxwriter.
    lxw_format* BuiltInFormat(int id) {
        lxw_format* format = workbook_add_format(FBook);
        format_set_num_format_index(format, static_cast<uint8_t>(id));
        return format;
    }
    // FBook is cleared after closing so the destructor does not close the workbook a second time;
    // the returned path is the file that was just written.
    std::string Save() {
        EXPECT_EQ(workbook_close(FBook), LXW_NO_ERROR);
        FBook = nullptr;
        return FPath;
    }

private:
    std::string FPath;
    lxw_workbook* FBook;
};

using TZipParts = std::vector<std::pair<std::string, std::string>>;

// The parts zipped (deflated) in the order given, as bytes; for the books and the hostile files
// libxlsxwriter does not make.
inline std::string ZipBytes(const TZipParts& parts) {
    zip_error_t error;
    zip_error_init(&error);
    // The archive is written into this growable memory source rather than a file; it starts empty
    // with size 0.
    zip_source_t* buffer = zip_source_buffer_create(nullptr, 0, 0, &error);
    zip_t* archive = zip_open_from_source(buffer, ZIP_TRUNCATE, &error);
    EXPECT_NE(archive, nullptr);
    // zip_close frees the archive and drops its reference to the buffer. This extra reference
    // keeps the buffer alive after the close so the finished bytes can still be read; without it,
    // the stat and read below would use freed memory.
    zip_source_keep(buffer);
    for (const auto& [name, bytes] : parts) {
        // libzip copies nothing: each part's bytes stay where they are until the archive closes.
        zip_source_t* part = zip_source_buffer(archive, bytes.data(), bytes.size(), 0);
        // ZIP_FL_ENC_UTF_8 marks the name as UTF-8; a negative index means the add failed, and the
        // EXPECT records it.
        const zip_int64_t index = zip_file_add(archive, name.c_str(), part, ZIP_FL_ENC_UTF_8);
        EXPECT_GE(index, 0);
        // The ODF rule: mimetype first and stored.
        if (name == "mimetype") {
            // Every other part keeps libzip's default compression.
            zip_set_file_compression(archive, static_cast<zip_uint64_t>(index), ZIP_CM_STORE, 0);
        }
    }
    // The parts are compressed and written only here, so every string in parts must outlive this
    // call.
    EXPECT_EQ(zip_close(archive), 0);
    std::string bytes;
    zip_stat_t stat;
    // After the close the buffer holds the whole archive; its stat size is the length copied into
    // bytes. The final free releases the reference taken by zip_source_keep.
    zip_source_stat(buffer, &stat);
    bytes.resize(static_cast<std::size_t>(stat.size));
    zip_source_open(buffer);
    zip_source_read(buffer, bytes.data(), stat.size);
    zip_source_close(buffer);
    zip_source_free(buffer);
    zip_error_fini(&error);
    return bytes;
}

// Returns whatever WriteTestFile returns for the zipped bytes, which the tests use as the file's
// path.
inline std::string WriteZip(const std::string& name, const TZipParts& parts) {
    return WriteTestFile(name, ZipBytes(parts));
}

// The parts of a small xlsx around one sheet's XML (and styles, shared strings, a workbook
// property line) for cases libxlsxwriter cannot write.
inline TZipParts XlsxParts(const std::string& sheetData, const std::string& styles = {},
                           const std::string& shared = {}, const std::string& workbookPr = {}) {
    const std::string ns = "http://schemas.openxmlformats.org/spreadsheetml/2006/main";
    const std::string rns = "http://schemas.openxmlformats.org/officeDocument/2006/relationships";
    const std::string docRel =
        "http://schemas.openxmlformats.org/officeDocument/2006/relationships/";
    // The workbook names one sheet, S, with r:id rId1; the workbook relationships map rId1 to
    // worksheets/sheet1.xml and add the styles and shared strings. workbookPr is placed just
    // before <sheets>. The shared strings come last, so tests that replace parts.back() change
    // only that part.
    TZipParts parts = {
        {"[Content_Types].xml",
         "<?xml version=\"1.0\"?><Types xmlns=\"http://schemas.openxmlformats.org/package/2006/"
         "content-types\"><Override PartName=\"/xl/workbook.xml\" ContentType=\"application/"
         "vnd.openxmlformats-officedocument.spreadsheetml.sheet.main+xml\"/></Types>"},
        {"_rels/.rels",
         "<?xml version=\"1.0\"?><Relationships xmlns=\"http://schemas.openxmlformats.org/package/"
         "2006/relationships\"><Relationship Id=\"rId1\" Type=\"" +
             docRel + "officeDocument\" Target=\"xl/workbook.xml\"/></Relationships>"},
        {"xl/workbook.xml", "<?xml version=\"1.0\"?><workbook xmlns=\"" + ns + "\" xmlns:r=\"" +
                                rns + "\">" + workbookPr +
                                "<sheets><sheet name=\"S\" sheetId=\"1\" r:id=\"rId1\"/></sheets>"
                                "</workbook>"},
        {"xl/_rels/workbook.xml.rels",
         "<?xml version=\"1.0\"?><Relationships xmlns=\"http://schemas.openxmlformats.org/package/"
         "2006/relationships\"><Relationship Id=\"rId1\" Type=\"" +
             docRel +
             "worksheet\" Target=\"worksheets/sheet1.xml\"/><Relationship Id=\"rId2\" Type=\"" +
             docRel + "styles\" Target=\"styles.xml\"/><Relationship Id=\"rId3\" Type=\"" + docRel +
             "sharedStrings\" Target=\"sharedStrings.xml\"/></Relationships>"},
        {"xl/worksheets/sheet1.xml", "<?xml version=\"1.0\"?><worksheet xmlns=\"" + ns +
                                         "\" xmlns:r=\"" + rns + "\">" + sheetData +
                                         "</worksheet>"},
        {"xl/styles.xml",
         "<?xml version=\"1.0\"?><styleSheet xmlns=\"" + ns + "\">" + styles + "</styleSheet>"},
        {"xl/sharedStrings.xml",
         "<?xml version=\"1.0\"?><sst xmlns=\"" + ns + "\">" + shared + "</sst>"},
    };
    return parts;
}

// The parts of a small ods around the tables of its content (office:spreadsheet's children).
inline TZipParts OdsParts(const std::string& tables, const std::string& activeTable = {}) {
    // mimetype is first, so ZipBytes stores it uncompressed as ODF requires.
    TZipParts parts = {
        {"mimetype", "application/vnd.oasis.opendocument.spreadsheet"},
        {"content.xml",
         "<?xml version=\"1.0\" encoding=\"UTF-8\"?><office:document-content "
         "xmlns:office=\"urn:oasis:names:tc:opendocument:xmlns:office:1.0\" "
         "xmlns:table=\"urn:oasis:names:tc:opendocument:xmlns:table:1.0\" "
         "xmlns:text=\"urn:oasis:names:tc:opendocument:xmlns:text:1.0\" "
         "xmlns:xlink=\"http://www.w3.org/1999/xlink\" office:version=\"1.3\"><office:body>"
         "<office:spreadsheet>" +
             tables +
             "</office:spreadsheet></office:body>"
             "</office:document-content>"},
    };
    // settings.xml, which names the active table, is added only when one is given; otherwise the
    // book has just mimetype and content.xml.
    if (!activeTable.empty()) {
        parts.emplace_back(
            "settings.xml",
            "<?xml version=\"1.0\"?><office:document-settings "
            "xmlns:office=\"urn:oasis:names:tc:opendocument:xmlns:office:1.0\" "
            "xmlns:config=\"urn:oasis:names:tc:opendocument:xmlns:config:1.0\"><office:settings>"
            "<config:config-item-set config:name=\"ooo:view-settings\"><config:config-item "
            "config:name=\"ActiveTable\" config:type=\"string\">" +
                activeTable +
                "</config:config-item></config:config-item-set></office:settings>"
                "</office:document-settings>");
    }
    return parts;
}
