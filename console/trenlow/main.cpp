/*
 * Trenlow's executable: hands its arguments unchanged to RunTrenlow.
 */
#include "console/Programs.h"

int main(int argc, char **argv) { return vrdn::console::RunTrenlow(argc, argv); }
