#pragma once
#include <cstddef>
#include <cstdio>
#include <string>

namespace vrdn::fexmo {

// Reads the lines of an image list: a line ends at a line feed; a carriage
// return before it (or at the very end of the file) is not part of it, and
// neither is anything from a NUL on.
class ListFileReader {
public:
    static constexpr std::size_t kMaxLineLength = 1023;

    enum class Result { Line, End, TooLong };

    explicit ListFileReader(std::FILE *list) : list_(list) {}

    Result Next(std::string &line);

private:
    std::FILE *list_;
};

} // namespace vrdn::fexmo
