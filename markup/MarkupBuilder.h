#pragma once

#include <string>
#include <utility>

#include "DomException.h"
#include "OutputPreferences.h"

class TTableDocument;
class TdomDocument;
class TdomElement;

// A name from the table (a block element's or an attribute's) that is not an XML Name. Its
// message stays the tree's own; Detail() says where the name is, for the user to find it.
class EBadMarkupName : public EdomException {
public:
    EBadMarkupName(TdomExceptionCode code, std::string kind, std::string name)
        : EdomException(code), FKind(std::move(kind)), FName(std::move(name)) {}
    void SetRow(int gridRow) { FRow = gridRow; }
    int Row() const { return FRow; }
    const std::string& Name() const { return FName; }
    // "行 3 の要素名「my div」"; without the row while it is not known.
    std::string Detail() const;

private:
    std::string FKind;
    std::string FName;
    int FRow = 0;
};

// Appends the tables and block elements of the whole table to root, in row order; every node
// is created in document. Reads the table without changing it.
// Throws EBadMarkupName ("Invalid character error.", naming the row and the name) for a block
// element name or an attribute name that is not an XML Name; the tree is then incomplete and
// is to be discarded.
void BuildTableTree(const TTableDocument& table, const TOutputPreferences& preferences,
                    TdomDocument& document, TdomElement& root);

// Gives element the trimmed text of grid row r (non-empty cell texts, each followed by a
// blank) and the attributes of all its cells, covered ones included.
void FillRowElement(const TTableDocument& table, TdomDocument& document, TdomElement& element,
                    int gridRow);
