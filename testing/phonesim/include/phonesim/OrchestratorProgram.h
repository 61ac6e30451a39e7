#pragma once
// The phonesim-station program: whole phones for the flashing station in a
// process of their own.
//
//   phonesim-station --com-dir DIR (--port N | --ports FIRST-LAST)...
//       [--fastboot] [--replug-ms MS] [--rate BYTES_PER_SECOND] [--lean]
//       [--restores N] [--fault PORT:NAME]... [--pull PORT:NAME]...
//       [--start-file FILE | --start-on-enter]
//
// Prints "ready" once set up, plugs every phone in when the start file
// appears (or a line is entered, or at once), and on SIGTERM or SIGINT prints
// "COM<n>: <stage>" per phone and exits: 0, 3 when a phone found a protocol
// violation, 2 on bad arguments.

namespace vrdn::phonesim {

int RunOrchestratorProgram(int argc, char **argv);

} // namespace vrdn::phonesim
