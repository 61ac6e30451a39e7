/*
 * Entry point that hands the command line to RunGastrel and returns its exit code.
 */
#include "Gastrel.h"

int main(int argc, char **argv) { return vrdn::console::RunGastrel(argc, argv); }
