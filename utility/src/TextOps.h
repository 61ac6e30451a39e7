/*
 * Trims, splits, validates and converts texts with templates whose only parameter is the character
 * type. The local Length, InSet and Find helpers walk NUL-terminated texts, so no width-specific
 * library call is needed. Split and Separate gather pointers into the caller's text and cut it in
 * place, and StoreParts copies those pointers out only if they fit. Hex2Uint runs IsHex first,
 * then adds its own checks.
 */
#pragma once
// The string operations once, over char and wchar_t.

#include <cstddef>
#include <vector>

namespace brinmor::detail {

template <class C> constexpr const C *DefaultTrimSet();
template <> constexpr const char *DefaultTrimSet<char>() { return " \t\r\n"; }
template <> constexpr const wchar_t *DefaultTrimSet<wchar_t>() { return L" \t\r\n"; }

template <class C> size_t Length(const C *s) {
    size_t n = 0;
    while (s[n])
        ++n;
    return n;
}

template <class C> bool InSet(const C *set, C c) {
    for (; *set; ++set)
        if (*set == c)
            return true;
    return false;
}

// First occurrence of needle (not empty) in text, or null.
template <class C> C *Find(C *text, const C *needle, size_t needleLength) {
    // A mismatch at the NUL ending text stops each comparison, because the needle holds no NUL, so
    // nothing past the end of text is read.
    for (; *text; ++text) {
        size_t i = 0;
        while (i < needleLength && text[i] == needle[i])
            ++i;
        if (i == needleLength)
            return text;
    }
    return nullptr;
}

// Example: "  ab\n" trimmed at both ends keeps 2 characters and needs size 3. With size 2 it
// returns false and out is not touched.
template <class C> bool Trim(const C *source, C *out, unsigned size, const C *set, bool left, bool right) {
    if (!source || !out)
        return false;
    if (!set)
        set = DefaultTrimSet<C>();
    const C *begin = source;
    const C *end = source + Length(source);
    if (left)
        while (begin < end && InSet(set, *begin))
            ++begin;
    if (right)
        while (end > begin && InSet(set, end[-1]))
            --end;
    size_t kept = static_cast<size_t>(end - begin);
    if (kept + 1 > size)
        return false;
    for (size_t i = 0; i < kept; ++i)
        out[i] = begin[i];
    out[kept] = C(0);
    return true;
}

// count is set to the number of parts found even when they do not fit, so a false result tells how
// many slots were needed.
template <class C> bool StoreParts(const std::vector<C *> &found, C **parts, unsigned &count) {
    bool fits = found.size() <= count;
    if (fits)
        for (size_t i = 0; i < found.size(); ++i)
            parts[i] = found[i];
    count = static_cast<unsigned>(found.size());
    return fits;
}

// Example: "a,,b," with "," gives the parts "a" and "b". Empty parts between adjacent separators
// and after the last one are skipped, and the first character of each separator becomes NUL.
template <class C> bool Split(C *text, const C *separator, C **parts, unsigned &count) {
    if (!text || !separator || !parts)
        return false;
    std::vector<C *> found;
    size_t separatorLength = Length(separator);
    if (separatorLength == 0) {
        // No separator to cut at: the whole text is the one part.
        if (*text)
            found.push_back(text);
        return StoreParts(found, parts, count);
    }
    C *start = text;
    for (;;) {
        C *hit = Find(start, separator, separatorLength);
        if (!hit) {
            if (*start)
                found.push_back(start);
            break;
        }
        if (hit > start)
            found.push_back(start);
        *hit = C(0);
        start = hit + separatorLength;
        if (!*start)
            break;
    }
    return StoreParts(found, parts, count);
}

// Runs of separators collapse: " a  b" with " " gives "a" and "b", and each separator character is
// replaced by NUL.
template <class C> bool Separate(C *text, const C *separators, C **parts, unsigned &count) {
    if (!text || !separators || !parts)
        return false;
    std::vector<C *> found;
    bool inPart = false;
    for (C *p = text; *p; ++p) {
        if (InSet(separators, *p)) {
            *p = C(0);
            inPart = false;
        } else if (!inPart) {
            found.push_back(p);
            inPart = true;
        }
    }
    return StoreParts(found, parts, count);
}

// Accepts the text if every character has a transition other than reject from the current state,
// whatever state it ends in. Example: "1.2.3" moves through states 2, 3 and 4, then the second
// point in state 4 rejects.
template <class C> bool IsDecimal(const C *text) {
    if (!text || !*text)
        return false;
    constexpr int R = -1; // reject
    // Columns: sign, digit, point, exponent mark.
    constexpr int kNext[10][4] = {
        {1, 2, R, 0}, {1, 2, R, 1}, {2, 2, 3, 2}, {3, 4, R, 3}, {4, 4, R, 5},
        {6, 7, R, 5}, {6, 7, R, 6}, {7, 7, 8, 7}, {8, 9, R, 8}, {9, R, R, 9},
    };
    int state = 0;
    for (; *text; ++text) {
        C c = *text;
        int column;
        if (c == C('+') || c == C('-'))
            column = 0;
        else if (c >= C('0') && c <= C('9'))
            column = 1;
        else if (c == C('.'))
            column = 2;
        else if (c == C('e') || c == C('E'))
            column = 3;
        else
            return false;
        state = kNext[state][column];
        if (state == R)
            return false;
    }
    return true;
}

template <class C> bool IsHexDigit(C c) {
    return (c >= C('0') && c <= C('9')) || (c >= C('a') && c <= C('f')) || (c >= C('A') && c <= C('F'));
}

// A digit before any zero leaves the state at Start, so a later 0x is still allowed. "10x5" passes
// here, which is why Hex2Uint scans for x again.
template <class C> bool IsHex(const C *text) {
    if (!text || !*text)
        return false;
    enum { Start, Zero, Digits } state = Start;
    for (; *text; ++text) {
        C c = *text;
        if (c == C('0')) {
            if (state == Start)
                state = Zero;
        } else if (c == C('x') || c == C('X')) {
            if (state != Zero)
                return false;
            state = Digits;
        } else if (IsHexDigit(c)) {
            if (state != Start)
                state = Digits;
        } else {
            return false;
        }
    }
    return true;
}

template <class C> bool Hex2Uint(const C *text, unsigned &value) {
    constexpr size_t kMaxDigits = 8;
    value = 0;
    if (!IsHex(text))
        return false;
    if (text[0] == C('0') && (text[1] == C('x') || text[1] == C('X')))
        text += 2;
    const C *digits = text;
    for (const C *p = digits; *p; ++p)
        if (*p == C('x') || *p == C('X'))
            return false; // "10x5": no number the digit rule could mean
    while (*digits == C('0'))
        ++digits;
    if (Length(digits) > kMaxDigits)
        return false;
    unsigned result = 0;
    for (; *digits; ++digits) {
        C c = *digits;
        unsigned digit;
        if (c >= C('a') && c <= C('f'))
            digit = static_cast<unsigned>(c - C('a')) + 10;
        else if (c >= C('A') && c <= C('F'))
            digit = static_cast<unsigned>(c - C('A')) + 10;
        else
            digit = static_cast<unsigned>(c - C('0'));
        // Example: "1F" gives (1 << 4) | 15 = 31. With at most eight digits, the shifts stay
        // within a 32-bit unsigned.
        result = (result << 4) | digit;
    }
    value = result;
    return true;
}

} // namespace brinmor::detail
