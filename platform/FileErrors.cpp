/*
 * Turns the error number of a failed file call into a short cause for the user to read, and wraps
 * a cause in parentheses so it can follow a message. Errors that mean the same thing to the user
 * share one text. Unknown numbers fall back to the system's own text along with the number.
 */
#include "FileErrors.h"

#include <cstring>

std::string FileErrorCause(int error, bool reading) {
    switch (error) {
        // No error gives an empty cause, which CauseSuffix turns into nothing.
        case 0:
            return {};
        case ENOSPC:
        case EDQUOT:
            return "ディスクに空きがありません";
        case EACCES:
        // Only these permission errors depend on reading, so one call site serves both opening and
        // creating.
        case EPERM:
            return reading ? "読み取りの権限がありません" : "書き込みの権限がありません";
        case EROFS:
            return "読み取り専用の場所です";
        case ENOENT:
            return "ファイルまたはフォルダーがありません";
        case ENOTDIR:
            return "途中にフォルダーではないものがあります";
        case EISDIR:
            return "フォルダーです";
        case ELOOP:
            return "シンボリックリンクです";
        case EEXIST:
            return "同じ名前のファイルがあります";
        case ENAMETOOLONG:
            return "名前が長すぎます";
        case EMFILE:
        case ENFILE:
            return "開いているファイルが多すぎます";
        case EFBIG:
            return "ファイルが大きすぎます";
        case EIO:
            return "入出力エラーが起きました";
        case EBUSY:
        case ETXTBSY:
            return "使用中です";
        case EXDEV:
            return "別のファイルシステムをまたいでいます";
        case ENXIO:
        case ENODEV:
            return "読み書きできる装置がありません";
        default:
            // The system's own words, with the number, rather than no cause at all.
            return "エラー " + std::to_string(error) + ": " + std::strerror(error);
    }
}

// An empty cause gives an empty suffix, so callers may append the result unconditionally; a cause
// X gives " (X)".
std::string CauseSuffix(const std::string& cause) {
    return cause.empty() ? std::string() : " (" + cause + ")";
}
