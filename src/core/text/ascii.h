#pragma once

// ASCII character classes for the parsers that work on UTF-16 code units; anything outside ASCII is never a
// letter or digit here, whatever Unicode says.
namespace nimbral::text {

constexpr bool isAsciiLetter(char16_t unit) {
    return (unit >= 'A' && unit <= 'Z') || (unit >= 'a' && unit <= 'z');
}

constexpr bool isAsciiDigit(char16_t unit) {
    return unit >= '0' && unit <= '9';
}

constexpr bool isHexDigit(char16_t unit) {
    return isAsciiDigit(unit) || (unit >= 'A' && unit <= 'F') || (unit >= 'a' && unit <= 'f');
}

// The value of a hexadecimal digit in either case, or -1 for any other unit.
constexpr int hexDigitValue(char16_t unit) {
    if (isAsciiDigit(unit)) return unit - '0';
    if (unit >= 'A' && unit <= 'F') return unit - 'A' + 10;
    if (unit >= 'a' && unit <= 'f') return unit - 'a' + 10;
    return -1;
}

} // namespace nimbral::text
