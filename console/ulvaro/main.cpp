/*
 * Ulvaro's executable: passes its arguments unchanged to RunUlvaro.
 */
#include "Ulvaro.h"

int main(int argc, char **argv) { return vrdn::console::RunUlvaro(argc, argv); }
