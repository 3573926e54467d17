#pragma once

#include "OutputPreferences.h"

class TTableDocument;
class TdomDocument;
class TdomElement;

// Appends the tables and block elements of the whole table to root, in row order; every node
// is created in document. Reads the table without changing it.
// Throws EBadMarkupName (MarkupNameError.h: "Invalid character error.", naming the row and
// the name) for a block element name or an attribute name that is not an XML Name; the tree
// is then incomplete and is to be discarded.
void BuildTableTree(const TTableDocument& table, const TOutputPreferences& preferences,
                    TdomDocument& document, TdomElement& root);

// Gives element the trimmed text of grid row r (non-empty cell texts, each followed by a
// blank) and the attributes of all its cells, covered ones included, those the profile writes.
void FillRowElement(const TTableDocument& table, TdomDocument& document, TdomElement& element,
                    int gridRow, const TOutputPreferences& preferences = {});
