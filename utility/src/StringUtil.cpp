/*
 * Forwards each StringUtil call, char or wide, to the shared templates in brinmor::detail, so both
 * widths behave the same and only the templates hold logic.
 */
#include "brinmor/StringUtil.h"

#include "TextOps.h"

// The two flags choose which ends are trimmed: left only here, right only in TrimRight, and both
// in Trim.
bool StringUtil::TrimLeft(const char *source, char *out, unsigned size, const char *set) {
    return brinmor::detail::Trim(source, out, size, set, true, false);
}
bool StringUtil::TrimRight(const char *source, char *out, unsigned size, const char *set) {
    return brinmor::detail::Trim(source, out, size, set, false, true);
}
bool StringUtil::Trim(const char *source, char *out, unsigned size, const char *set) {
    return brinmor::detail::Trim(source, out, size, set, true, true);
}
bool StringUtil::TrimLeftW(const wchar_t *source, wchar_t *out, unsigned size, const wchar_t *set) {
    return brinmor::detail::Trim(source, out, size, set, true, false);
}
bool StringUtil::TrimRightW(const wchar_t *source, wchar_t *out, unsigned size, const wchar_t *set) {
    return brinmor::detail::Trim(source, out, size, set, false, true);
}
bool StringUtil::TrimW(const wchar_t *source, wchar_t *out, unsigned size, const wchar_t *set) {
    return brinmor::detail::Trim(source, out, size, set, true, true);
}

// Split cuts at a whole separator text, Separate at any single character of a set; both cut the
// caller's text in place and skip empty parts.
bool StringUtil::Split(char *text, const char *separator, char **parts, unsigned &count) {
    return brinmor::detail::Split(text, separator, parts, count);
}
bool StringUtil::SplitW(wchar_t *text, const wchar_t *separator, wchar_t **parts, unsigned &count) {
    return brinmor::detail::Split(text, separator, parts, count);
}
bool StringUtil::Separate(char *text, const char *separators, char **parts, unsigned &count) {
    return brinmor::detail::Separate(text, separators, parts, count);
}
bool StringUtil::SeparateW(wchar_t *text, const wchar_t *separators, wchar_t **parts, unsigned &count) {
    return brinmor::detail::Separate(text, separators, parts, count);
}

// IsDecimal and IsHex only check the characters; Hex2Uint also converts, and fails on more than
// eight significant digits.
bool StringUtil::IsDecimal(const char *text) { return brinmor::detail::IsDecimal(text); }
bool StringUtil::IsDecimalW(const wchar_t *text) { return brinmor::detail::IsDecimal(text); }
bool StringUtil::IsHex(const char *text) { return brinmor::detail::IsHex(text); }
bool StringUtil::IsHexW(const wchar_t *text) { return brinmor::detail::IsHex(text); }
// Leading zeros are dropped before the eight-digit limit is applied, so "0x000000001" gives 1.
bool StringUtil::Hex2Uint(const char *text, unsigned &value) {
    return brinmor::detail::Hex2Uint(text, value);
}
bool StringUtil::Hex2UintW(const wchar_t *text, unsigned &value) {
    return brinmor::detail::Hex2Uint(text, value);
}

StringUtil &StringUtil::operator=(const StringUtil &) { return *this; }
