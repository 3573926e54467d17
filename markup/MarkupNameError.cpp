/*
 * Builds the text that locates a bad markup name.
 */
#include "MarkupNameError.h"

std::string EBadMarkupName::Detail() const {
    std::string where = FRow > 0 ? "行 " + std::to_string(FRow) + " の" : std::string();
    return where + FKind + "「" + FName + "」";
}
