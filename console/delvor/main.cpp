/*
 * Starts Delvor with the routine and pause named by sorvind::DELVOR_ROUTINE and DELVOR_PAUSE_MS.
 */
#include "console/Programs.h"
#include "sorvind/SerialDownload.h"

int main(int argc, char **argv) {
    return vrdn::console::RunDelvor(argc, argv, sorvind::DELVOR_ROUTINE, DELVOR_PAUSE_MS);
}
