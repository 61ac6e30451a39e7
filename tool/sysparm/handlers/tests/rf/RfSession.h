#pragma once
#include <array>
#include <cstdint>
#include <span>
#include <string>
#include <utility>
#include <vector>

#include "CompileSession.h"

namespace sysparm_test {

// Bytes expected at image offsets, written "offset: hex hex ...; offset: ...".
using ByteExpectations = std::vector<std::pair<std::size_t, std::string>>;
ByteExpectations ParseExpectations(const std::string &expected);

// The report text of a failing line: "line L, Token P -- <text of status>".
std::string TokenProblem(int line, int position, int status);

// One line after its prelude: the strict compile's result and report, and
// the image of a no-fail compile, which must differ from the prelude's own
// image exactly at the expected bytes (checksum and check digits aside
// unless expected).
struct LineCase {
    const char *prelude;
    const char *line;
    int status;   // 0, or the TOKENSTATUS the report names
    int position; // the problem position the report names
    int image;    // 1 independent, 2 dependent
    const char *expect;
};
void CheckLineCase(CompileSession &session, const LineCase &c);
void CheckLineCases(std::span<const LineCase> cases);

// The text of printing an image file (type 5..8) with no-fail.
struct Printed {
    int result = -1;
    std::string report;
    std::string text;
};
Printed PrintImage(CompileSession &session, int type, const std::string &image);

// Compiles a source (no-fail), prints its image (5 independent, 6
// dependent) and checks texts that must and must not appear.
struct PrintCase {
    std::string source;
    int type;
    std::vector<std::string> present;
    std::vector<std::string> absent;
};
void CheckPrintCase(CompileSession &session, const PrintCase &c);
void CheckPrintCases(std::span<const PrintCase> cases);

// The bytes of an image at the offsets of a "offset: hex ...; ..." list.
void ExpectBytes(const std::string &image, const std::string &expected, const std::string &what);

// Texts for case tables: numbers first.. in a row, and a word or line repeated.
std::string Numbers(int first, int n);
std::string Repeat(const std::string &word, int times, const char *separator = " ");

// Compiles a source as the whole area and loads it for get and set.
void LoadArea(CompileSession &session, const std::string &source);

// A get of a handler keyword with key texts; the answer bytes after the keys.
struct GetAnswer {
    int result = -1;
    std::array<uint8_t, 5000> buffer{};
    std::size_t afterKeys = 0;
    std::string Bytes(std::size_t n) const;
};
GetAnswer Get(const char *keyword, const std::vector<std::string> &keys);

// A set of a handler keyword (format 5) with a value text.
int SetText(const char *keyword, const std::string &text);

// The image in memory, written with TOOL_WriteBinary (type 1 or 2).
std::string WrittenImage(CompileSession &session, int type);

// Both images must agree except at the listed ranges and the checksum.
void ExpectOnlyChanged(const std::string &before, const std::string &after, const ByteExpectations &expected,
                       int image, const std::string &what);

std::string Hex(const std::string &bytes);

} // namespace sysparm_test
