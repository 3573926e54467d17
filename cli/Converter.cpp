#include "Converter.h"

#include <algorithm>
#include <iostream>
#include <optional>

#include <cerrno>

#include "Convert.h"
#include "FileErrors.h"
#include "Files.h"
#include "Stream.h"
#include "TableInput.h"

namespace {

// A command line that cannot be understood.
class EUsage : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

struct TConvertOptions {
    TDelimiterKind Delimiter = TDelimiterKind::dkComma;
    std::optional<std::string> Output;
    std::optional<std::string> Input;
    int TheadRows = 0;
    TOutputPreferences Preferences;
};

std::int32_t NumberOption(const std::string& option, const std::string& text) {
    try {
        return StrToInt(text);
    } catch (const EConvertError& e) {
        throw EUsage(option + ": " + e.what());
    }
}

TConvertOptions ParseOptions(const std::vector<std::string>& args,
                             const TOutputPreferences& stored) {
    TConvertOptions options;
    options.Preferences = stored;
    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string& arg = args[i];
        const auto value = [&]() -> const std::string& {
            if (i + 1 >= args.size()) {
                throw EUsage(arg + " には値が必要です");
            }
            return args[++i];
        };
        if (arg == "--delimiter") {
            const std::string& kind = value();
            if (kind == "comma") {
                options.Delimiter = TDelimiterKind::dkComma;
            } else if (kind == "tab") {
                options.Delimiter = TDelimiterKind::dkTab;
            } else if (kind == "space") {
                options.Delimiter = TDelimiterKind::dkSpace;
            } else {
                throw EUsage("--delimiter には comma, tab, space のどれかを指定してください: " +
                             kind);
            }
        } else if (arg == "--output") {
            options.Output = value();
        } else if (arg == "--indent") {
            const std::string& kind = value();
            if (kind == "tab") {
                options.Preferences.IndentChar = 9;
            } else if (kind == "space") {
                options.Preferences.IndentChar = 13;
            } else {
                throw EUsage("--indent には tab か space を指定してください: " + kind);
            }
        } else if (arg == "--indent-width") {
            options.Preferences.IndentWidth = NumberOption(arg, value());
        } else if (arg == "--empty-cells") {
            options.Preferences.EmptyCells = value();
        } else if (arg == "--no-empty-cells") {
            options.Preferences.EmptyCells.clear();
        } else if (arg == "--basic-table") {
            options.Preferences.BasicTable = true;
        } else if (arg == "--thead") {
            options.TheadRows = NumberOption(arg, value());
            if (options.TheadRows < 0) {
                throw EUsage("--thead には 0 以上の行数を指定してください");
            }
        } else if (arg == "-" || arg.empty() || arg[0] != '-') {
            if (options.Input) {
                throw EUsage("入力は一つだけ指定できます: " + arg);
            }
            options.Input = arg;
        } else {
            throw EUsage("知らないオプションです: " + arg);
        }
    }
    return options;
}

// Markup written to a descriptor (standard output) as it comes.
class TDescriptorStream final : public TStream {
public:
    explicit TDescriptorStream(int fd) : FFd(fd) {}
    bool Write(std::string_view bytes) override {
        if (!WriteAllBytes(FFd, bytes)) {
            FBrokenPipe = errno == EPIPE;
            return false;
        }
        return true;
    }
    bool BrokenPipe() const { return FBrokenPipe; }

private:
    int FFd;
    bool FBrokenPipe = false;
};

// Markup written to the file that replaces --output when the run succeeds.
class TAtomicFileStream final : public TStream {
public:
    explicit TAtomicFileStream(TAtomicFile& file) : FFile(file) {}
    bool Write(std::string_view bytes) override { return FFile.Write(bytes); }

private:
    TAtomicFile& FFile;
};

// The reader of the output stopped reading: the run ends without a word, as a filter does.
class EBrokenPipe : public std::exception {};

}  // namespace

std::string ConverterUsage() {
    return "使い方: quillet [FILE.csv]\n"
           "        quillet --convert [オプション] [FILE|-]\n"
           "\n"
           "--convert は表 (FILE、省略または - なら標準入力) をウィンドウを開かずにマークアップへ\n"
           "変換し、「ファイルに保存」と同じバイト列を書き出します。ファイルは UTF-8 または\n"
           "Shift_JIS のテキストとして読みます。\n"
           "\n"
           "  --delimiter comma|tab|space  区切り (既定: comma)\n"
           "  --output FILE                出力先 (既定: 標準出力)。失敗したときは何も書きません\n"
           "  --indent tab|space           インデントの文字\n"
           "  --indent-width N             1 段のインデントの字数 (0 以下でインデントなし)\n"
           "  --empty-cells TEXT           空白セル(td,th)に入れる文字列\n"
           "  --no-empty-cells             空白セルに何も入れない\n"
           "  --basic-table                Basic Table (thead, tfoot, tbody なし) で出力する\n"
           "  --thead N                    先頭の N 行を thead にする (th と scope=\"col\")\n"
           "  --help                       この説明を表示する\n"
           "\n"
           "指定しなかった出力の設定には、プログラムで保存した設定 (なければ初期値) を使います。\n"
           "終了コード: 0 成功、1 変換の失敗 (メッセージは標準エラー)、2 使い方の誤り。\n";
}

int RunConverter(const std::vector<std::string>& args, int inFd, int outFd, std::ostream& err,
                 const TOutputPreferences& stored) {
    if (std::find(args.begin(), args.end(), "--help") != args.end()) {
        return WriteAllBytes(outFd, ConverterUsage()) ? 0 : 1;
    }
    TConvertOptions options;
    try {
        options = ParseOptions(args, stored);
    } catch (const EUsage& e) {
        err << "quillet: " << e.what() << "\n\n" << ConverterUsage();
        return 2;
    }
    try {
        TTableInput input(options.Input, inFd, options.Delimiter);
        std::size_t replaced = 0;
        if (options.Output) {
            TAtomicFile file(*options.Output);
            TAtomicFileStream stream(file);
            if (!ConvertTableInput(input, options.TheadRows, options.Preferences, stream,
                                   replaced)) {
                throw EFCreateError(*options.Output);
            }
            file.Commit();
        } else {
            TDescriptorStream stream(outFd);
            if (!ConvertTableInput(input, options.TheadRows, options.Preferences, stream,
                                   replaced)) {
                if (stream.BrokenPipe()) {
                    throw EBrokenPipe();
                }
                throw std::runtime_error("標準出力に書き込めません");
            }
        }
        if (replaced > 0) {
            err << "quillet: XML で使えない文字 " << replaced << " 個を U+FFFD に置き換えました\n";
        }
    } catch (const EBrokenPipe&) {
        return 1;
    } catch (const std::exception& e) {
        err << "quillet: " << e.what() << "\n";
        return 1;
    }
    return 0;
}
