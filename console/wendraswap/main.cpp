/*
 * The swap-capable build: RunWendraSwap with the WENDRASWAP_ROUTINE download.
 */
#include "console/Programs.h"
#include "sorvind/SerialDownload.h"

int main(int argc, char **argv) {
    return vrdn::console::RunWendraSwap(argc, argv, sorvind::WENDRASWAP_ROUTINE);
}
