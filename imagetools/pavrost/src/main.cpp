/*
 * Hands the arguments after the program name to RunPavrost, reporting on stdout.
 */
#include "Pavrost.h"

#include <cstdio>

int main(int argc, char **argv) {
    return vrdn::pavrost::RunPavrost(std::vector<std::string>(argv + 1, argv + argc), stdout);
}
