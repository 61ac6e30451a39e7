/*
 * Offers its one stored start packet on the first call, and ends the download on any later call.
 */
#include "sorvind/usb/SingleGroupSource.h"

#include "sorvind/UpdaterTrace.h"

namespace sorvind::usb {

bool SingleGroupSource::NextGroup(bool first, UsbStartPacket *packet) {
    if (first) {
        UpdaterTrace(4, "Updater: Sending FP_StartReqEx\n");
        *packet = start_;
    }
    return first;
}

} // namespace sorvind::usb
