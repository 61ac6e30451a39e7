// sendrill [seconds]: waits until a phone with one of the configured USB ids
// is connected; exit status 0 when it is, 1 otherwise.
#include "DetectorMain.h"

int main(int argc, char **argv) {
    return vrdn::sendrill::DetectorMain(argc, argv, vrdn::sendrill::DetectorSetup::Real());
}
