#pragma once

#include <string>
#include <string_view>

// The bytes 0x00–0x20 at both ends of a text: blanks and controls. They are never part of a
// longer UTF-8 sequence, so trimming bytes trims the same characters the text holds.
std::string_view TrimControls(std::string_view text);

// What a row gives an element that stands for the whole row (a caption, a summary, a block
// element): its non-empty texts, each followed by one blank. Texts is any range of texts.
template <typename Texts>
std::string JoinRowTexts(const Texts& texts) {
    std::string joined;
    for (const auto& text : texts) {
        const std::string_view view(text);
        if (!view.empty()) {
            joined += view;
            joined += ' ';
        }
    }
    return joined;
}
