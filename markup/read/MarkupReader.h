#pragma once

#include <cstdint>
#include <memory>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "MarkupTree.h"
#include "TableContent.h"

// Something in the markup the table cannot hold, and where it was. Table counts the tables
// of the document from 1 (0: outside any table); Row and Col are the grid row and column it
// concerns (0: the whole table or row).
struct TMarkupLeftOut {
    int Table = 0;
    int Row = 0;
    int Col = 0;
    std::string What;

    bool operator==(const TMarkupLeftOut&) const = default;
};

// Attributes or elements dropped from foreign markup, by name, in the order first met.
struct TDroppedCount {
    std::string Name;
    int Count = 0;

    bool operator==(const TDroppedCount&) const = default;
};

struct TMarkupReadResult {
    TTableContent Content;
    std::vector<TMarkupLeftOut> LeftOut;
    // Whether the markup held a table element outside any cell, an empty one included. Without
    // one the content is only what stood around tables: nothing a user asked to read as a table.
    bool HasTable = false;
    // Presentation other programs put in (style, align, office classes …), dropped.
    std::vector<TDroppedCount> Presentation;
    // Script, which never goes into the output: script elements, event attributes,
    // javascript: links.
    std::vector<TDroppedCount> Script;
    // Style sheets (style elements), which never go into the output either.
    std::vector<TDroppedCount> Styles;
};

// Where markup comes from. Quillet's own markup is read as it stands: its texts exactly (a
// line break element is a line feed), every attribute kept. Other programs' markup is read as
// a browser shows it: white space collapsed, line breaks and block boundaries as line feeds,
// presentation and script left out.
enum class TMarkupOrigin : std::uint8_t { moForeign, moOwn };

struct TMarkupReadOptions {
    // A cell whose whole text is this (when it is not empty) reads as empty.
    std::string_view EmptyCells;
    // Foreign markup keeps its presentational attributes (never its script).
    bool KeepPresentation = false;
};

// Whether a document parsed as XML has the shape Quillet writes: rows on one line with their
// cells, cells holding only text, em, a and line breaks, no attributes on rows, groups or em.
bool LooksLikeOwnMarkup(const TMarkupNode& documentElement);

// Markup was read as a table but holds none (a text file, a page without a table). The message
// names where the markup came from.
class ENoTable : public std::runtime_error {
public:
    explicit ENoTable(const std::string& source)
        : std::runtime_error(source + " には表がありません") {}
};

// Throws ENoTable naming source when the markup held no table.
void RequireTable(const TMarkupReadResult& read, const std::string& source);

// Turns a parsed document into table content, the inverse of the markup builder: each table
// gives its summary, caption and group rows, colspan and rowspan become an anchor and covered
// cells as merging makes them, other elements become block rows. A cell whose whole text is
// emptyCells (when that is not empty) reads as empty. The document element may be "html"
// (its "body" is read), "body" (its children are read) or anything else (read as the one
// element of the body). Throws ETableTooLarge, as a CSV load does, for a table the model
// cannot hold.
TMarkupReadResult ReadMarkupTree(const TMarkupNode& documentElement,
                                 const TMarkupReadOptions& options, TMarkupOrigin origin);

// ReadMarkupTree for a parser that streams: the document is given one unit at a time, as the
// parser meets it, and only the unit is held as a tree. The children of the body come one by
// one: a table as its start (name and attributes), its children and its end, a row group in it
// likewise; anything else whole. The same calls on the same document give what ReadMarkupTree
// gives.
class TMarkupUnitReader {
public:
    TMarkupUnitReader(const TMarkupReadOptions& options, TMarkupOrigin origin);
    TMarkupUnitReader(const TMarkupUnitReader&) = delete;
    TMarkupUnitReader& operator=(const TMarkupUnitReader&) = delete;
    ~TMarkupUnitReader();

    // A child of the html element other than its body, given whole.
    void HtmlChild(const TMarkupNode& node);
    // A body given whole, for what only the whole shows (a single copied cell).
    void WholeBody(const TMarkupNode& body);
    // A child of the body that is no table: text, or an element given whole.
    void BodyChild(const TMarkupNode& node);
    // An element around tables (name and attributes): its children come as the body's do.
    void Surrounding(const TMarkupNode& element);
    // The table's children are not looked at; they come by TableChild and the group calls.
    void TableStart(const TMarkupNode& table);
    // A child of the table that is no row group: text, a caption, a row …, given whole.
    void TableChild(const TMarkupNode& child);
    void GroupStart(const TMarkupNode& group);
    void GroupChild(const TMarkupNode& child);
    void GroupEnd();
    void TableEnd();
    // The content read; the reader is of no more use after it.
    TMarkupReadResult Finish();

private:
    struct TImpl;
    std::unique_ptr<TImpl> FImpl;
};

// Parts of LooksLikeOwnMarkup for a parser that streams: a row as the program writes one, an
// element that holds text alone (a caption, a block row).
bool LooksLikeOwnRow(const TMarkupNode& tr);
bool HoldsOnlyText(const TMarkupNode& element);

// The one message that names everything left out, one line each with its place; empty when
// nothing was. Lists at most maxLines places and counts the rest.
std::string LeftOutMessage(const std::vector<TMarkupLeftOut>& leftOut, std::size_t maxLines = 30);
// The same, followed by what was dropped from foreign markup, once per name with its count.
std::string LeftOutMessage(const TMarkupReadResult& read, std::size_t maxLines = 30);
