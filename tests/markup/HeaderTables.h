#pragma once

#include <string>
#include <utility>
#include <vector>

#include "MarkupTableSupport.h"

// The tables the header-cell tests hold the standard's scan against, shared with the tests of
// what a screen reader announces in them.

// The standard's example of row-group headers: cats and English speakers, with ID and the
// measurement names as column headers and Legs and Tails as row headers.
inline const std::vector<THandGroup> kCatsTable = {
    {TRowKind::rkThead, {{"<th>ID", "<th>Measurement", "<th>Average", "<th>Maximum"}}},
    {TRowKind::rkTbody,
     {{"<td>", "<th scope=rowgroup>Cats", "<td>", "<td>"},
      {"<td>93", "<th scope=row>Legs", "<td>3.5", "<td>4"},
      {"<td>10", "<th scope=row>Tails", "<td>1", "<td>1"}}},
    {TRowKind::rkTbody,
     {{"<td>", "<th scope=rowgroup>English speakers", "<td>", "<td>"},
      {"<td>32", "<th scope=row>Legs", "<td>2.67", "<td>4"},
      {"<td>35", "<th scope=row>Tails", "<td>0.33", "<td>1"}}},
};

// The standard's example that needs headers: the row headers stand in the middle column, so
// scanning left from the first column finds none of them.
inline const std::vector<THandGroup> kMiddleColumnTable = {
    {TRowKind::rkThead, {{"<th id=n>Negative", "<th>Characteristic", "<th>Positive"}}},
    {TRowKind::rkTbody,
     {{"<td headers=\"n r1\">Sad", "<th id=r1>Mood", "<td>Happy"},
      {"<td headers=\"n r2\">Failing", "<th id=r2>Grade", "<td>Passing"}}},
};

// Opaque headers and the auto scope, each table named.
inline const std::vector<std::pair<const char*, std::vector<THandGroup>>> kScanTables = {
    // A data cell between two header rows makes the upper header opaque to headers of the
    // same column span further up only when they line up.
    {"HeaderRowsSplitByData",
     {{TRowKind::rkTbody,
       {{"<th>Top", "<th>Top2"}, {"<td>a", "<td>b"}, {"<th>Mid", "<th>Mid2"}, {"<td>c", "<td>d"}}}}},
    // Auto scope: a th in a row without data is a column header; a th in a column without data
    // a row header; a th in a row and a column with data neither, so it adds nothing and hides
    // nothing until a data cell stands between.
    {"AutoScope",
     {{TRowKind::rkTbody,
       {{"<th>", "<th>X", "<th>Y"}, {"<th>R", "<td>1", "<th>Odd"}, {"<th>S", "<td>2", "<td>3"}}}}},
    // tfoot rows come after the body, whatever their place in the markup.
    {"FootAfterBody",
     {{TRowKind::rkThead, {{"<th>H"}}},
      {TRowKind::rkTfoot, {{"<td>foot"}}},
      {TRowKind::rkTbody, {{"<td>body"}}}}},
    // A spanning header reaches every column it covers; a spanning data cell gathers the
    // headers of every row and column it covers.
    {"Spans",
     {{TRowKind::rkThead, {{"<th colspan=2>Both", "<th>C"}, {"<th>A", "<th>B", "<th>C2"}}},
      {TRowKind::rkTbody, {{"<td colspan=3>wide"}, {"<td>1", "<td>2", "<td>3"}}}}},
};
