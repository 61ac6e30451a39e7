/*
 * The Wendra executable: RunWendra with the WENDRA_ROUTINE download.
 */
#include "console/Programs.h"
#include "sorvind/SerialDownload.h"

int main(int argc, char **argv) { return vrdn::console::RunWendra(argc, argv, sorvind::WENDRA_ROUTINE); }
