#pragma once

#include <string>
#include <utility>

#include "DomException.h"

// A name from the table (a block element's or an attribute's) that is not an XML Name. Its
// message stays the tree's own; Detail() says where the name is, for the user to find it.
// Both writers throw it, so it belongs to neither.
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
