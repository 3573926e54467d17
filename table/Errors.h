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

// A record pool is exhausted. The message stays the one the users know; the count that was
// refused (the records the pool would have had to hold) comes with it for whoever handles it.
class ERangeError : public std::range_error {
public:
    explicit ERangeError(long long refused)
        : std::range_error("範囲チェックエラー"), FRefused(refused) {}
    long long Refused() const { return FRefused; }

private:
    long long FRefused;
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
