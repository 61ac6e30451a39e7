#pragma once
#include <array>
#include <string>

#include "CompilerState.h"
#include "TokenEngine.h"

namespace vrdn::sysparm {

inline constexpr std::size_t kLineBytes = 1500;

using TokenList = std::array<char *, kMaxTokens>;

// Opens a file read-only when it is a regular file (a FIFO or device is
// refused, never waited on); noFollow also refuses a symbolic link.
FileHandle OpenRegularFile(const std::string &path, bool noFollow);

bool IsIncludeLine(const char *line);

// Opens the file an include line names, in the folder of the including path;
// gives the path it opened.
FileHandle OpenIncludeFile(const char *line, const char *includingPath, std::string *opened);

// Reads the next line of the current include level into line (1500 bytes)
// and splits it into tokens. Returns a READSTATUS; text gets the line as cut
// (before splitting) for problem reports.
int ReadParmLine(CompilerState &state, TokenList &tokens, int *count, char *line, std::string *text,
                 const char *path);

} // namespace vrdn::sysparm
