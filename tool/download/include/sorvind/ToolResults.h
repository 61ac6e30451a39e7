#pragma once
// Texts of the result codes every download and compiler operation returns.

namespace sorvind {

// The text of a result; "Unexpected result code returned" for codes outside
// the table.
const char *TOOL_GetResultStr(int result);

} // namespace sorvind
