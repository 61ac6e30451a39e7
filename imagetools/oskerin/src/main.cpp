/*
 * Hands the arguments after the program name to RunOskerin, reporting on stdout.
 */
#include "Oskerin.h"

#include <cstdio>

int main(int argc, char **argv) {
    return vrdn::oskerin::RunOskerin(std::vector<std::string>(argv + 1, argv + argc), stdout);
}
