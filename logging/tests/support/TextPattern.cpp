/*
 * Matches a text against a pattern by recursion: Match takes the pattern's leading token or
 * literal run, then calls itself on what remains of both, backtracking over the lengths a variable
 * token could take. Shape checks fixed-width pieces, and Matches is the entry point.
 */
#include "TextPattern.h"

#include <cctype>

namespace ostrel_test {
namespace {

bool Digit(char c) { return std::isdigit(static_cast<unsigned char>(c)) != 0; }

// Fixed-shape piece: '#' is a digit, anything else itself. Returns the
// length consumed or 0.
size_t Shape(std::string_view text, std::string_view shape) {
    if (text.size() < shape.size()) {
        return 0;
    }
    for (size_t i = 0; i < shape.size(); ++i) {
        if (shape[i] == '#' ? !Digit(text[i]) : text[i] != shape[i]) {
            return 0;
        }
    }
    return shape.size();
}

bool Match(std::string_view text, std::string_view pattern) {
    if (pattern.empty()) {
        return text.empty();
    }
    auto token = [&](std::string_view name) { return pattern.substr(0, name.size()) == name; };
    if (token("{time}")) {
        size_t used = Shape(text, "##/##/#### ##:##:##.");
        if (used == 0) {
            return false;
        }
        // Milliseconds: "0", or 1-3 digits without a leading zero.
        std::string_view rest = pattern.substr(6);
        // A '0' right after the dot takes that one digit only, so ".05" never matches.
        if (used < text.size() && text[used] == '0') {
            return Match(text.substr(used + 1), rest);
        }
        // For ".50" at the end, one digit leaves "0" unmatched and two digits match, so this
        // returns true at n = 2.
        for (size_t n = 1; n <= 3 && used + n <= text.size() && Digit(text[used + n - 1]); ++n) {
            if (Match(text.substr(used + n), rest)) {
                return true;
            }
        }
        return false;
    }
    if (token("{prefix}")) {
        size_t used = Shape(text, "##.##.##:");
        return used != 0 && Match(text.substr(used), pattern.substr(8));
    }
    if (token("{n}")) {
        // Tries the shortest digit run first and grows it until the rest matches; zero digits
        // never match.
        for (size_t n = 1; n <= text.size() && Digit(text[n - 1]); ++n) {
            if (Match(text.substr(n), pattern.substr(3))) {
                return true;
            }
        }
        return false;
    }
    if (token("{tabs}")) {
        // Zero tabs are tried first; each further step needs one more tab.
        for (size_t n = 0;; ++n) {
            if (Match(text.substr(n), pattern.substr(6))) {
                return true;
            }
            if (n >= text.size() || text[n] != '\t') {
                return false;
            }
        }
    }
    // A literal run up to the next token (a lone '{' is literal too).
    size_t run = pattern.find('{', 1);
    // Searching from index 1 keeps a leading '{' that no token matched inside the literal, so each
    // call consumes at least one pattern character.
    std::string_view literal = pattern.substr(0, run);
    return text.substr(0, literal.size()) == literal &&
           Match(text.substr(literal.size()), pattern.substr(literal.size()));
}

} // namespace

bool Matches(std::string_view text, std::string_view pattern) { return Match(text, pattern); }

} // namespace ostrel_test
