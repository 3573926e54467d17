/*
 * Answers the command-line modes that need no window. RunWithoutWindow chooses by the first
 * argument. RunConverterMain drops a leading --convert or --check, reads the stored preferences,
 * and runs the converter on standard input and output with errors on std::cerr.
 */
#include <cstring>
#include <iostream>

#include "Converter.h"
#include "EscapedText.h"
#include "Files.h"
#include "PreferenceStore.h"
#include "Version.h"

int RunConverterMain(int argc, char** argv) {
    std::vector<std::string> args(argv + 1, argv + argc);
    TConverterMode mode = TConverterMode::cmConvert;
    // --help is kept in args, so RunConverter sees it and prints the usage.
    if (!args.empty() && (args.front() == "--convert" || args.front() == "--check")) {
        mode = args.front() == "--check" ? TConverterMode::cmCheck : mode;
        args.erase(args.begin());
    }
    TOutputPreferences stored;
    try {
        stored = ReadStoredOutputPreferences(
            [](const std::string& message) {
                std::cerr << "quillet: " << EscapeControls(message) << "\n";
            });
    } catch (const std::exception& e) {
        std::cerr << "quillet: " << EscapeControls(e.what()) << "\n";
        return 1;
    }
    // An interrupted --output leaves no temporary copy of hundreds of megabytes behind.
    RemoveTemporaryFilesOnSignals();
    return RunConverter(args, 0, 1, std::cerr, stored, mode);
}

std::optional<int> RunWithoutWindow(int argc, char** argv) {
    if (argc > 1 && (std::strcmp(argv[1], "--convert") == 0 ||
                     std::strcmp(argv[1], "--check") == 0 || std::strcmp(argv[1], "--help") == 0)) {
        return RunConverterMain(argc, argv);
    }
    if (argc > 1 && std::strcmp(argv[1], "--version") == 0) {
        std::cout << QuilletVersionText();
        return 0;
    }
    return std::nullopt;
}
