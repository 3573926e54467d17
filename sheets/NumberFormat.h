#pragma once

#include <memory>
#include <optional>
#include <string>
#include <string_view>

// The date system of a book: serial 1 is 1900-01-01 (with the fictitious 1900-02-29 as 60,
// as Excel counts) or 1904-01-02.
enum class TDateSystem { ds1900, ds1904 };

struct TFormatSections;

// A spreadsheet number format code ("#,##0.00", "yyyy/m/d", "0.00%;[Red]-0.00%" …) applied to
// a cell's value as the spreadsheet shows it.
class TNumberFormat {
public:
    // The code of a built-in format id as a Japanese spreadsheet shows it; empty for ids that
    // have none.
    static std::string_view BuiltInCode(int id);

    explicit TNumberFormat(std::string code);
    ~TNumberFormat();

    // The shown text of a number; nothing when the code holds what is not understood here
    // (conditions, fractions, eras, a date out of range) and the value should be shown as
    // General instead.
    std::optional<std::string> Number(double value, TDateSystem dates) const;
    // The shown text of a text value: the text section's literals around it.
    std::string Text(const std::string& text) const;
    // Whether the code is General itself.
    bool IsGeneral() const;
    const std::string& Code() const { return FCode; }

private:
    std::string FCode;
    std::shared_ptr<const TFormatSections> FSections;  // the code cut into sections, once
};

// A number as the General format shows it: at most 11 characters of digits and point, else
// scientific ("1.23457E+11").
std::string GeneralNumber(double value);
