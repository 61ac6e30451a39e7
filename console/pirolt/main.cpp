/*
 * Program entry that hands the command line to RunPirolt.
 */
#include "console/Programs.h"

int main(int argc, char **argv) { return vrdn::console::RunPirolt(argc, argv); }
