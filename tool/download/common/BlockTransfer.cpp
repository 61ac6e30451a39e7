/*
 * Moves a block over the port in pieces of kSerialPiece or kUsbPiece bytes through the timed read
 * and write calls, and reports progress. The progress callback gets 0 after each piece and 1 once
 * the block completes. The external callback gets each sent piece's byte count, and only on sends.
 * In serial mode (usbTransfer unset), a one-byte additive checksum travels after the data in both
 * directions. The USB variants instead return the sum to their caller.
 */
#include "sorvind/BlockTransfer.h"

#include <cstdio>

#include "sorvind/ByteHelpers.h"
#include "sorvind/ComPort.h"
#include "sorvind/DownloadSettings.h"
#include "sorvind/UpdaterTrace.h"
#include "sorvind_result.h"

namespace sorvind {

namespace {

// A null callback is skipped, so callers may pass none.
void Progress(TOOL_ProgressCb progress, int value) {
    if (progress != nullptr) {
        progress(value);
    }
}

int SendPieces(ComPortRecord *record, const uint8_t *data, uint32_t length, uint32_t pieceSize,
               TOOL_ProgressCb progress) {
    for (uint32_t done = 0; done < length;) {
        // The last piece is the remainder: a length of 10 with pieces of 4 sends 4, 4, then 2.
        const uint32_t piece = length - done < pieceSize ? length - done : pieceSize;
        const int result = TOOL_WriteComPortWithTimeout(record, data + done, piece, ComWriteTimeoutUnits());
        if (result != TOOL_RESULT_OK) {
            return result;
        }
        done += piece;
        // A failed piece returns before any progress call, so 1 is never reported for a failed
        // block. A zero length sends nothing and reports only 1.
        Progress(progress, 0);
        // The external callback is read again for each piece, so a callback changed mid-transfer
        // applies from the next piece on.
        if (TOOL_ExtProgressCb external = Settings().extProgress) {
            external(piece);
        }
    }
    Progress(progress, 1);
    return TOOL_RESULT_OK;
}

int ReceivePieces(ComPortRecord *record, uint8_t *buffer, uint32_t length, uint32_t pieceSize,
                  TOOL_ProgressCb progress) {
    for (uint32_t done = 0; done < length;) {
        const uint32_t piece = length - done < pieceSize ? length - done : pieceSize;
        // The read timeout units are taken again for each piece.
        const int result = TOOL_ReadComPortWithTimeout(record, buffer + done, piece, ComReadTimeoutUnits());
        if (result != TOOL_RESULT_OK) {
            return result;
        }
        done += piece;
        Progress(progress, 0);
    }
    Progress(progress, 1);
    return TOOL_RESULT_OK;
}

// Both receives trace the block's length and a failure alike.
int ReceiveTraced(ComPortRecord *record, void *buffer, uint32_t length, uint32_t pieceSize,
                  TOOL_ProgressCb progress) {
    // The length is traced before the transfer, so it appears even when the receive fails.
    UpdaterTrace(4, "Updater: reading bytes = %d\n", static_cast<int>(length));
    const int result = ReceivePieces(record, static_cast<uint8_t *>(buffer), length, pieceSize, progress);
    if (result != TOOL_RESULT_OK) {
        UpdaterTrace(4, "Updater: reading bytes failed.\n");
    }
    return result;
}

} // namespace

int SendSerialBlock(ComPortRecord *record, const void *data, uint32_t length, TOOL_ProgressCb progress) {
    const auto *bytes = static_cast<const uint8_t *>(data);
    const int result = SendPieces(record, bytes, length, kSerialPiece, progress);
    // A failed send returns its own code. In USB mode no checksum byte follows.
    if (result != TOOL_RESULT_OK || Settings().usbTransfer) {
        return result;
    }
    // The sum covers the whole block, not each piece, and is sent with the same write units.
    const uint8_t sum = ByteSum8(bytes, length);
    return TOOL_WriteComPortWithTimeout(record, &sum, 1, ComWriteTimeoutUnits());
}

int _SendSectorEx(ComPortRecord *record, const void *data, uint32_t length, uint8_t *sum,
                  TOOL_ProgressCb progress) {
    *sum = ByteSum8(data, length);
    return SendPieces(record, static_cast<const uint8_t *>(data), length, kUsbPiece, progress);
}

int ReceiveDataChunks(ComPortRecord *record, void *buffer, uint32_t length, uint8_t *sum,
                      TOOL_ProgressCb progress) {
    // Uses USB-sized pieces. On failure sum is left unchanged.
    const int result = ReceiveTraced(record, buffer, length, kUsbPiece, progress);
    if (result != TOOL_RESULT_OK) {
        return result;
    }
    *sum = ByteSum8(buffer, length);
    return TOOL_RESULT_OK;
}

int _RecSector(ComPortRecord *record, void *buffer, uint32_t length, TOOL_ProgressCb progress) {
    // Uses serial-sized pieces, with the checksum read after the block.
    const int result = ReceiveTraced(record, buffer, length, kSerialPiece, progress);
    if (result != TOOL_RESULT_OK) {
        return result;
    }
    // In USB mode no checksum byte follows the data.
    if (Settings().usbTransfer) {
        return TOOL_RESULT_OK;
    }
    UpdaterTrace(4, "Updater: reading checksum\n");
    uint8_t received = 0;
    const int sumResult = TOOL_ReadComPortWithTimeout(record, &received, 1, ComReadTimeoutUnits());
    if (sumResult != TOOL_RESULT_OK) {
        return sumResult;
    }
    // On a mismatch the buffer already holds the received data, but the caller gets
    // TOOL_RESULT_ERROR.
    if (received != ByteSum8(buffer, length)) {
        std::printf("CHECKSUM ERROR\n");
        return TOOL_RESULT_ERROR;
    }
    return TOOL_RESULT_OK;
}

} // namespace sorvind
