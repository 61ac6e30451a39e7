/*
 * Runs the speed-change handshake on a port that is already open, one byte each way per step:
 * NegotiateSpeed writes the change request, waits for the phone's request byte, writes the wanted
 * code, then waits for the done byte. ExpectAnswer reads exactly one byte with the read time-out
 * and turns any other byte into the synchronization error. The first failing write, read or
 * mismatch ends the exchange, and the host changes rate only after the phone has confirmed.
 */
#include "SpeedNegotiation.h"

#include "sorvind/ComPort.h"
#include "sorvind/SerialDownload.h"
#include "sorvind/UpdaterTrace.h"
#include "sorvind_result.h"

namespace sorvind {

namespace {

// Reads one answer that must be expected; 211 for another byte.
int ExpectAnswer(ComPortRecord *record, uint8_t expected) {
    uint8_t answer = 0;
    const int read = TOOL_ReadComPortWithTimeout(record, &answer, 1, ComReadTimeoutUnits());
    if (read != TOOL_RESULT_OK) {
        return read;
    }
    return answer == expected ? TOOL_RESULT_OK : TOOL_RESULT_SYNCHRONIZATION_ERROR;
}

} // namespace

int NegotiateSpeed(ComPortRecord *record, uint8_t wanted) {
    UpdaterTrace(4, "Updater: Sending FP_Speed_ChgReq\n");
    int result = TOOL_WriteComPortWithTimeout(record, &FP_Speed_ChgReq, 1, ComWriteTimeoutUnits());
    if (result != TOOL_RESULT_OK) {
        return result;
    }
    UpdaterTrace(4, "Updater: Waiting for FP_Speed_Req\n");
    if ((result = ExpectAnswer(record, FP_Speed_Req)) != TOOL_RESULT_OK) {
        return result;
    }
    UpdaterTrace(4, "Updater: Received FP_Speed_Req\n");
    result = TOOL_WriteComPortWithTimeout(record, &wanted, 1, ComWriteTimeoutUnits());
    if (result != TOOL_RESULT_OK) {
        return result;
    }
    UpdaterTrace(4, "Updater: Waiting for FP_Speed_ChgDone\n");
    if ((result = ExpectAnswer(record, FP_Speed_ChgDone)) != TOOL_RESULT_OK) {
        return result;
    }
    UpdaterTrace(4, "Updater: Received FP_Speed_ChgDone\n");
    // The record takes the new code before the host rate is changed, so it holds the wanted code
    // even when ChangeComPortBaudRate then fails.
    record->speedCode = wanted;
    const int previous = ChangeComPortBaudRate(record, wanted);
    // Only the two error results pass through; any other value from the rate change counts as
    // success.
    return previous == TOOL_RESULT_INVALID_VALUE || previous == TOOL_RESULT_COM_PORT_ERROR ? previous
                                                                                           : TOOL_RESULT_OK;
}

} // namespace sorvind
