// phonesim-station: see phonesim/OrchestratorProgram.h.
#include "phonesim/OrchestratorProgram.h"

// Passes the command line to RunOrchestratorProgram and returns its result as the exit status.
int main(int argc, char **argv) { return vrdn::phonesim::RunOrchestratorProgram(argc, argv); }
