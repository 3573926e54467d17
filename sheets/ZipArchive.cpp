/*
 * Wraps libzip around a zip archive held in memory. The constructor opens it read-only with
 * consistency checks, and TImpl finds parts by name without regard to case, turns away missing or
 * encrypted ones and opens them. Open hands out each part as a TInflatingPart, which counts the
 * bytes of every chunk against the per-part, ratio and whole-book limits. Read drains such a
 * stream into a string, so it gets the same checks. The book total sits in TImpl::Inflated and
 * every stream adds to it by reference, while Peek reads through libzip directly and adds nothing
 * to it.
 */
#include "ZipArchive.h"

#include <zip.h>

#include "SheetErrors.h"

namespace {

struct TZipClose {
    // zip_discard releases the archive without writing anything back, which fits an archive opened
    // read-only.
    void operator()(zip_t* archive) const { zip_discard(archive); }
};
struct TZipFileClose {
    void operator()(zip_file_t* file) const { zip_fclose(file); }
};

// Whole mebibytes, rounded down: the default PartBytes of 512·1024·1024 gives "512 MiB".
std::string Mib(std::uint64_t bytes) {
    return std::to_string(bytes / (1024 * 1024)) + " MiB";
}

}  // namespace

struct TZipArchive::TImpl {
    std::string Name;
    TZipLimits Limits;
    std::unique_ptr<zip_t, TZipClose> Archive;
    // Never reset, so every part opened through Open or Read counts toward BookBytes for the life
    // of the archive.
    std::uint64_t Inflated = 0;  // all parts read so far

    // ZIP_FL_NOCASE lets "xl/Workbook.xml" find "xl/workbook.xml"; a negative result means no such
    // part.
    zip_int64_t Locate(const std::string& part) const {
        return zip_name_locate(Archive.get(), part.c_str(), ZIP_FL_NOCASE);
    }

    [[noreturn]] void Damaged(const std::string& part) const {
        throw ESheetError("ファイル " + Name + " の " + part +
                          " が壊れているため読み込めません。表計算ソフトで開けるなら、"
                          ".xlsx か .ods として保存し直してください");
    }

    std::unique_ptr<zip_file_t, TZipFileClose> Open(const std::string& part,
                                                    zip_stat_t& stat) const {
        const zip_int64_t index = Locate(part);
        if (index < 0) {
            throw ESheetError("ファイル " + Name + " には " + part +
                              " がないため、表計算のファイルとして読み込めません");
        }
        // Clears the valid flags so that only the fields libzip actually fills are read below.
        zip_stat_init(&stat);
        if (zip_stat_index(Archive.get(), static_cast<zip_uint64_t>(index), 0, &stat) != 0) {
            Damaged(part);
        }
        // The encryption method is trusted only when libzip marks it valid; otherwise the part is
        // opened as plain.
        if ((stat.valid & ZIP_STAT_ENCRYPTION_METHOD) && stat.encryption_method != ZIP_EM_NONE) {
            throw ESheetError("ファイル " + Name +
                              " はパスワードで暗号化されているため読み込めません。表計算ソフトで"
                              "パスワードを外し、.xlsx か .ods として保存してください");
        }
        std::unique_ptr<zip_file_t, TZipFileClose> file(
            zip_fopen_index(Archive.get(), static_cast<zip_uint64_t>(index), 0));
        if (!file) {
            Damaged(part);
        }
        return file;
    }
};

TZipArchive::TZipArchive(std::string_view bytes, std::string name, TZipLimits limits)
    : FImpl(std::make_unique<TImpl>()) {
    FImpl->Name = std::move(name);
    FImpl->Limits = limits;
    zip_error_t error;
    zip_error_init(&error);
    // With freep 0 the source never frees the caller's bytes, so they must stay alive as long as
    // this archive.
    zip_source_t* source = zip_source_buffer_create(bytes.data(), bytes.size(), 0, &error);
    if (!source) {
        zip_error_fini(&error);
        throw std::bad_alloc();
    }
    // ZIP_CHECKCONS makes libzip check the archive's consistency on opening; on failure the source
    // still belongs to the caller, hence the zip_source_free below.
    zip_t* archive = zip_open_from_source(source, ZIP_RDONLY | ZIP_CHECKCONS, &error);
    zip_error_fini(&error);
    if (!archive) {
        zip_source_free(source);
        throw ESheetError("ファイル " + FImpl->Name +
                          " は壊れているか途中で切れた ZIP ファイルのため読み込めません。"
                          "表計算ソフトで開けるなら、.xlsx か .ods として保存し直してください");
    }
    // From here the archive owns the source, and TZipClose releases both.
    FImpl->Archive.reset(archive);
}

TZipArchive::~TZipArchive() = default;

bool TZipArchive::Has(const std::string& part) const {
    return FImpl->Locate(part) >= 0;
}

std::vector<std::string> TZipArchive::Names() const {
    std::vector<std::string> names;
    // Entries whose name libzip cannot give are left out, so the list may be shorter than the
    // count.
    const zip_int64_t count = zip_get_num_entries(FImpl->Archive.get(), 0);
    for (zip_int64_t i = 0; i < count; ++i) {
        if (const char* entry =
                zip_get_name(FImpl->Archive.get(), static_cast<zip_uint64_t>(i), 0)) {
            names.emplace_back(entry);
        }
    }
    return names;
}

namespace {

class TInflatingPart final : public TZipPartStream {
public:
    TInflatingPart(std::unique_ptr<zip_file_t, TZipFileClose> file, std::uint64_t packed,
                   const TZipLimits& limits, std::uint64_t& bookInflated, std::string name,
                   std::string part)
        : FFile(std::move(file)),
          FPacked(packed),
          FLimits(limits),
          FBookInflated(bookInflated),
          FName(std::move(name)),
          FPart(std::move(part)) {}

    std::size_t Read(char* buffer, std::size_t size) override {
        // zip_fread returns 0 at the end of the part, which ends the loop in TZipArchive::Read.
        const zip_int64_t n = zip_fread(FFile.get(), buffer, size);
        if (n < 0) {
            throw ESheetError("ファイル " + FName + " の " + FPart +
                              " が壊れているため読み込めません。表計算ソフトで開けるなら、"
                              ".xlsx か .ods として保存し直してください");
        }
        // Both counters grow before the checks, so the chunk that crosses a limit is already in
        // buffer, but the exception keeps the caller from using it.
        FInflated += static_cast<std::uint64_t>(n);
        FBookInflated += static_cast<std::uint64_t>(n);
        if (FInflated > FLimits.PartBytes) {
            throw ESheetLimit("ファイル " + FName + " の " + FPart + " は展開すると " +
                              Mib(FLimits.PartBytes) + " を超えるため読み込みません");
        }
        // Integer division: a part packed into 40960 bytes, once past RatioFrom, throws once it
        // reaches 251·40960 = 10,280,960 bytes.
        if (FInflated > FLimits.RatioFrom && FInflated / FPacked > FLimits.Ratio) {
            throw ESheetLimit("ファイル " + FName + " の " + FPart + " は圧縮された大きさの " +
                              std::to_string(FLimits.Ratio) +
                              " 倍を超えて展開されるため読み込みません（ZIP 爆弾の疑い）");
        }
        if (FBookInflated > FLimits.BookBytes) {
            throw ESheetLimit("ファイル " + FName + " は展開すると " + Mib(FLimits.BookBytes) +
                              " を超えるため読み込みません");
        }
        return static_cast<std::size_t>(n);
    }

private:
    std::unique_ptr<zip_file_t, TZipFileClose> FFile;
    std::uint64_t FPacked;
    // Both references point into the archive's TImpl; that is why the archive must outlive the
    // stream.
    const TZipLimits& FLimits;
    std::uint64_t& FBookInflated;
    std::string FName;
    std::string FPart;
    std::uint64_t FInflated = 0;
};

}  // namespace

std::unique_ptr<TZipPartStream> TZipArchive::Open(const std::string& part) {
    zip_stat_t stat;
    auto file = FImpl->Open(part, stat);
    // Never 0, so the ratio test cannot divide by zero; when the compressed size is unknown, 1
    // makes any part past RatioFrom fail the ratio test.
    const std::uint64_t packed =
        (stat.valid & ZIP_STAT_COMP_SIZE) ? std::max<std::uint64_t>(stat.comp_size, 1) : 1;
    return std::make_unique<TInflatingPart>(std::move(file), packed, FImpl->Limits, FImpl->Inflated,
                                            FImpl->Name, part);
}

std::string TZipArchive::Read(const std::string& part) {
    const std::unique_ptr<TZipPartStream> stream = Open(part);
    std::string bytes;
    char buffer[65536];
    // Read returns 0 only at the end, which ends the loop; a limit throws out of it instead.
    while (const std::size_t n = stream->Read(buffer, sizeof buffer)) {
        bytes.append(buffer, n);
    }
    return bytes;
}

std::string TZipArchive::Peek(const std::string& part, std::size_t count) {
    zip_stat_t stat;
    const auto file = FImpl->Open(part, stat);
    std::string bytes(count, '\0');
    const zip_int64_t n = zip_fread(file.get(), bytes.data(), count);
    // An error from zip_fread gives the empty string; a short part gives fewer than count bytes.
    bytes.resize(n > 0 ? static_cast<std::size_t>(n) : 0);
    return bytes;
}
