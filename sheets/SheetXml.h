#pragma once

#include <memory>
#include <string>
#include <string_view>

class TZipPartStream;

// One part of a book read as a stream of XML nodes by libxml2's reader: no document type is
// loaded, no entity is expanded or fetched, nothing goes to the network. A part that declares
// a document type is refused outright: spreadsheets never write one, and it is the door for
// entity tricks.
class TSheetXml {
public:
    enum class TNode { nkStart, nkEnd, nkText, nkOther };

    // name: the file and part, for the messages. The bytes must outlive the reader.
    TSheetXml(std::string_view bytes, std::string name);
    // The part read as it inflates: never held whole. What the stream throws (a limit, a
    // damaged part) comes out of Next.
    TSheetXml(TZipPartStream& stream, std::string name);
    TSheetXml(const TSheetXml&) = delete;
    TSheetXml& operator=(const TSheetXml&) = delete;
    ~TSheetXml();

    // The next node; false at the end. Throws ESheetError for XML that is not well formed.
    bool Next();
    TNode Kind() const { return FKind; }
    // The local name of an element (without its prefix) and its namespace's URI.
    std::string_view Name() const;
    std::string_view Namespace() const;
    // An empty element (<a/>) has no end node of its own.
    bool IsEmpty() const;
    int Depth() const;
    // The value of a text node.
    std::string_view Text() const;
    // An attribute of the current element by local name and namespace URI (nullptr: none);
    // empty when it is not there.
    std::string Attribute(const char* name, const char* ns = nullptr) const;
    bool HasAttribute(const char* name, const char* ns = nullptr) const;
    // An attribute without a namespace, without copying it: valid until the next node.
    std::string_view AttributeView(const char* name) const;
    // Skips the current element's content, to its end node (for an empty element: nothing).
    void Skip();
    const std::string& PartName() const { return FName; }

private:
    struct TImpl;
    std::unique_ptr<TImpl> FImpl;
    std::string FName;
    TNode FKind = TNode::nkOther;
};
