#pragma once

#include <cstddef>
#include <vector>

// Makes room for n more entries in a row of a table. A row that must grow grows by an eighth:
// doubling would double a long table's memory for one column, and growing by n alone would
// copy every row of the table again at the next column.
template <typename T>
void MakeRoom(std::vector<T>& row, std::size_t n) {
    if (row.size() + n > row.capacity()) {
        row.reserve(row.size() + n + row.size() / 8);
    }
}
