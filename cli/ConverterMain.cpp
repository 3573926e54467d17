#include <iostream>

#include "Converter.h"
#include "PreferenceStore.h"

int RunConverterMain(int argc, char** argv) {
    std::vector<std::string> args(argv + 1, argv + argc);
    TConverterMode mode = TConverterMode::cmConvert;
    if (!args.empty() && (args.front() == "--convert" || args.front() == "--check")) {
        mode = args.front() == "--check" ? TConverterMode::cmCheck : mode;
        args.erase(args.begin());
    }
    TOutputPreferences stored;
    try {
        stored = ReadStoredOutputPreferences(
            [](const std::string& message) { std::cerr << "quillet: " << message << "\n"; });
    } catch (const std::exception& e) {
        std::cerr << "quillet: " << e.what() << "\n";
        return 1;
    }
    return RunConverter(args, 0, 1, std::cerr, stored, mode);
}
