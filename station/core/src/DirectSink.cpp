/*
 * Hands job events straight to the station on the calling thread, instead of through window
 * messages.
 */
#include "tarrowin/DirectSink.h"

#include "tarrowin/Station.h"

namespace tarrowin {

void DirectSink::OnDeviceError(unsigned port, unsigned long code) { station_.OnDeviceError(port, code); }

void DirectSink::OnDeviceState(unsigned port, int state) { station_.OnDeviceState(port, state); }

} // namespace tarrowin
