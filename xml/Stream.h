#pragma once

#include <cstdio>
#include <filesystem>
#include <memory>
#include <stdexcept>
#include <string>
#include <utility>
#include <string_view>

#include "FileErrors.h"

// A sink of bytes that the XML writer fills.
class TStream {
public:
    virtual ~TStream() = default;
    // Appends bytes. False when they could not all be written; whatever was written before
    // stays.
    virtual bool Write(std::string_view bytes) = 0;
};

// Keeps everything written to it in memory.
class TMemoryStream final : public TStream {
public:
    bool Write(std::string_view bytes) override;
    const std::string& Data() const { return FData; }
    void Reserve(std::size_t bytes) { FData.reserve(bytes); }
    // What was written, moved out; the stream is empty afterwards.
    std::string TakeData() { return std::exchange(FData, {}); }
    std::size_t Size() const { return FData.size(); }
    void Clear() { FData.clear(); }

private:
    std::string FData;
};

// Writes straight into a file, without a buffer of its own: the writer buffers already, and a
// failure then shows at the Write that met it.
class TFileStream final : public TStream {
public:
    // Creates the file or empties an existing one. Throws EFCreateError
    // "ファイル <path> を作成できません" when that is not possible.
    explicit TFileStream(const std::filesystem::path& path);
    bool Write(std::string_view bytes) override;
    // Closes the file early; false when closing failed. Later writes fail.
    bool Close();

private:
    struct TCloser {
        void operator()(std::FILE* file) const { std::fclose(file); }
    };
    std::unique_ptr<std::FILE, TCloser> FFile;
};
