#pragma once

#include "OutputPreferences.h"

class TTableDocument;
class TdomDocument;
class TdomElement;

// Appends the tables and block elements of the whole table to root, in row order; every node
// is created in document. Rows missing from the model are added first, the one lasting effect.
// Throws EdomException ("Invalid character error.") for a block element name or an attribute
// name that is not an XML Name; the tree is then incomplete and is to be discarded.
void BuildTableTree(TTableDocument& table, const TOutputPreferences& preferences,
                    TdomDocument& document, TdomElement& root);

// Adds the rows missing from the model, as every output does before it reads the model.
void TopUpModel(TTableDocument& table);

// Gives element the trimmed text of grid row r (non-empty cell texts, each followed by a
// blank) and the attributes of all its cells, covered ones included.
void FillRowElement(const TTableDocument& table, TdomDocument& document, TdomElement& element,
                    int gridRow);
