/*
 * Two byte sinks for the writer: one appends to an in-memory string, the other writes unbuffered
 * to a file.
 */
#include "Stream.h"

bool TMemoryStream::Write(std::string_view bytes) {
    FData.append(bytes);
    return true;
}

TFileStream::TFileStream(const std::filesystem::path& path)
    : FFile(std::fopen(path.c_str(), "wb")) {
    if (!FFile || std::setvbuf(FFile.get(), nullptr, _IONBF, 0) != 0) {
        throw EFCreateError(path.string());
    }
}

bool TFileStream::Write(std::string_view bytes) {
    return FFile && std::fwrite(bytes.data(), 1, bytes.size(), FFile.get()) == bytes.size();
}

bool TFileStream::Close() {
    // Released before fclose so that the deleter does not close the file a second time. A later
    // Write then sees null and returns false.
    std::FILE* file = FFile.release();
    return file && std::fclose(file) == 0;
}
