/*
 * Program entry that hands the command line to RunQuentar.
 */
#include "Quentar.h"

int main(int argc, char **argv) { return vrdn::console::RunQuentar(argc, argv); }
