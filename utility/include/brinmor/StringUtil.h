#pragma once
// Trimming, splitting, number tests and hexadecimal parsing; every operation
// has a twin with the suffix W on wide texts. Sizes count characters,
// including the terminating NUL.

#include "brinmor/Export.h"

class BRINMOR_API StringUtil {
public:
    // Copy source without the leading / trailing / leading and trailing
    // characters of set (null: blank, tab, CR, LF) into out. False, with
    // nothing written, when the result and its NUL do not fit in size.
    static bool TrimLeft(const char *source, char *out, unsigned size, const char *set = nullptr);
    static bool TrimRight(const char *source, char *out, unsigned size, const char *set = nullptr);
    static bool Trim(const char *source, char *out, unsigned size, const char *set = nullptr);
    static bool TrimLeftW(const wchar_t *source, wchar_t *out, unsigned size, const wchar_t *set = nullptr);
    static bool TrimRightW(const wchar_t *source, wchar_t *out, unsigned size, const wchar_t *set = nullptr);
    static bool TrimW(const wchar_t *source, wchar_t *out, unsigned size, const wchar_t *set = nullptr);

    // Cut text in place at every occurrence of the separator text (Split) or
    // at every character of the separator set (Separate). count holds the
    // capacity of parts on entry and the number of parts found on return;
    // when they do not fit, nothing is stored and the result is false. The
    // text is changed in either case.
    static bool Split(char *text, const char *separator, char **parts, unsigned &count);
    static bool SplitW(wchar_t *text, const wchar_t *separator, wchar_t **parts, unsigned &count);
    static bool Separate(char *text, const char *separators, char **parts, unsigned &count);
    static bool SeparateW(wchar_t *text, const wchar_t *separators, wchar_t **parts, unsigned &count);

    static bool IsDecimal(const char *text);
    static bool IsDecimalW(const wchar_t *text);
    static bool IsHex(const char *text);
    static bool IsHexW(const wchar_t *text);
    // value is 0 on any failure; false also for more than 32 bits and for
    // an "x" anywhere but in a leading "0x".
    static bool Hex2Uint(const char *text, unsigned &value);
    static bool Hex2UintW(const wchar_t *text, unsigned &value);

    StringUtil &operator=(const StringUtil &);
};
