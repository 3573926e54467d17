#pragma once

#include <stdexcept>
#include <string>

// A row or cell of the model was reached without being ensured first.
class EListError : public std::out_of_range {
public:
    explicit EListError(int index)
        : std::out_of_range("リストのインデックスが範囲を超えています (" + std::to_string(index) +
                            ")"),
          FIndex(index) {}
    int Index() const { return FIndex; }

private:
    int FIndex;
};

// A record pool is exhausted.
class ERangeError : public std::range_error {
public:
    ERangeError() : std::range_error("範囲チェックエラー") {}
};

// A command was refused before anything changed because a cell it needs lies under a merge.
class ECellCovered : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// A table was refused before anything changed because the model cannot hold it.
class ETableTooLarge : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};
