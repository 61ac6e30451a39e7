/*
 * Opens, configures, reads, writes and closes a serial port described by a host-owned
 * ComPortRecord. Opening checks the record's name, creates a ComPortIo that the record keeps in
 * port, then sets the line speed from speedCode, the read time-outs and the queue sizes. Closing
 * drains, purges and deletes the ComPortIo and nulls port. Reads, writes and baud changes on a
 * record without a port give the COM port error. Writes and reads loop over single calls and time
 * out only after a stretch without progress. lastOpenError and the timeout-unit settings are
 * file-wide state shared by all records.
 */
#include "sorvind/ComPort.h"

#include <cstddef>
#include <cstdio>
#include <cstring>
#include <memory>
#include <string>

#include "sorvind/ComPortIo.h"
#include "sorvind/SpeedCodes.h"
#include "sorvind/TimeoutUnits.h"
#include "sorvind_result.h"
#include "vrdn/platform/clock.h"

namespace sorvind {

// Hosts only zero-fill the record, copy the name and set the code.
static_assert(sizeof(ComPortRecord) == 128);
// Fixed offsets keep a host's view of the struct and this code's in step.
static_assert(offsetof(ComPortRecord, portName) == 0);
static_assert(offsetof(ComPortRecord, speedCode) == 16);

namespace {

// The event mask set while a port is open and cleared to 0 on close.
constexpr uint32_t kEventRxChar = 0x0001;
constexpr uint32_t kOpenQueueSize = 0x40000;
constexpr uint32_t kRetryQueueSize = 0x10000;
// Up to 5000 open attempts, each failure followed by a pause of ScaledMs(100).
constexpr int kRetryAttempts = 5000;
constexpr uint32_t kRetryPauseMs = 100;
// The COM read rule: a read returns once its count is in, 100 ms after the
// last byte, or 1000 ms after it started.
constexpr uint32_t kReadIntervalMs = 100;
constexpr uint32_t kReadTotalMs = 1000;
// A write waits for room in slices so the inactivity limit is looked at.
constexpr uint32_t kWriteSliceMs = 1000;

uint8_t writeUnits = kDefaultWriteUnits;
uint8_t readUnits = kDefaultReadUnits;
// Platform error of the last failed open or configure; TOOL_OpenSerialPort resets and prints it.
int lastOpenError = 0;

ComPortIo *PortOf(const ComPortRecord *record) { return static_cast<ComPortIo *>(record->port); }

// The record's name, refused without a NUL inside its 16 bytes.
bool PortName(const ComPortRecord *record, std::string *name) {
    // memchr is bounded by the field's size, so a name without NUL is refused rather than read
    // past its 16 bytes.
    const void *end = std::memchr(record->portName, '\0', sizeof record->portName);
    if (end == nullptr) {
        return false;
    }
    *name = record->portName;
    return true;
}

// The purge of a close or a baud change: a completed write has left the PC
// and no purge may take it back, so once the output drained only the input
// is dropped; a stuck line's output is dropped too.
void PurgeKeepingWrites(ComPortIo *io, bool drained) {
    if (drained) {
        io->PurgeInput();
    } else {
        io->Purge();
    }
}

// Opens the record's port into the record; 210 when it cannot be had.
int OpenInto(ComPortRecord *record, const std::string &name) {
    int error = 0;
    std::unique_ptr<ComPortIo> io = OpenComPortIo(name, &error);
    if (!io) {
        lastOpenError = error;
        return TOOL_RESULT_COM_PORT_ERROR;
    }
    // Ownership moves to the record; TOOL_CloseComPort deletes it.
    record->port = io.release();
    return TOOL_RESULT_OK;
}

// Steps after the port is open: line settings, queues, time-outs, purge.
int SetUpOpenPort(ComPortRecord *record, uint32_t queueSize) {
    ComPortIo *io = PortOf(record);
    io->ReadState();
    const uint32_t rate = SpeedCodeToBaud(record->speedCode);
    if (rate == 0) {
        return TOOL_RESULT_INVALID_VALUE; // open until the caller closes it
    }
    if (!io->Configure(rate)) {
        // A line left in its old (cooked) mode would mangle every byte.
        lastOpenError = io->LastError();
        // Closing here also nulls record->port, so the record is back to closed.
        TOOL_CloseComPort(record);
        return TOOL_RESULT_COM_PORT_ERROR;
    }
    // The record's rate and sizes change only after the line is configured.
    record->baudRate = rate;
    record->eventMask = kEventRxChar;
    record->readQueueSize = queueSize;
    record->writeQueueSize = queueSize;
    ComTimeouts timeouts;
    // The current time-outs are read and only the read fields are changed, so the write fields
    // stay as the port had them.
    if (!io->GetTimeouts(&timeouts)) {
        std::printf("\nGet Timeouts error!!!");
        TOOL_CloseComPort(record);
        return TOOL_RESULT_ERROR;
    }
    timeouts.readInterval = kReadIntervalMs;
    // A zero multiplier keeps the total read limit at 1000 ms whatever the count.
    timeouts.readTotalMultiplier = 0;
    timeouts.readTotalConstant = kReadTotalMs;
    if (!io->SetTimeouts(timeouts)) {
        std::printf("\nSet Timeouts error!!!");
        TOOL_CloseComPort(record);
        return TOOL_RESULT_ERROR;
    }
    io->Purge();
    return TOOL_RESULT_OK;
}

} // namespace

// Elapsed ticks of a 32-bit counter, counted across a wrap: then 100 and now 350 give 250; then
// 0xFFFFFFF0 and now 0x10 give 31.
uint32_t TicksSince(uint32_t then, uint32_t now) {
    return now < then ? 0xFFFFFFFFu - then + now : now - then;
}

int TOOL_OpenComPort(ComPortRecord *record) {
    std::string name;
    if (!PortName(record, &name)) {
        return TOOL_RESULT_COM_PORT_ERROR;
    }
    const int opened = OpenInto(record, name);
    if (opened != TOOL_RESULT_OK) {
        return opened;
    }
    return SetUpOpenPort(record, kOpenQueueSize);
}

int TOOL_OpenComPortRetry(ComPortRecord *record) {
    std::string name;
    if (!PortName(record, &name)) {
        return TOOL_RESULT_COM_PORT_ERROR;
    }
    // attempt counts failed opens. Each failure prints '-' and pauses, and the 5000th gives up, so
    // at most 5000 opens are tried.
    for (int attempt = 1; OpenInto(record, name) != TOOL_RESULT_OK; ++attempt) {
        std::printf("-");
        std::fflush(stdout);
        vrdn::platform::SleepMs(vrdn::platform::ScaledMs(kRetryPauseMs));
        if (attempt >= kRetryAttempts) {
            std::printf("\n%s can not be opened\n", name.c_str());
            return TOOL_RESULT_COM_PORT_ERROR;
        }
    }
    return SetUpOpenPort(record, kRetryQueueSize);
}

int TOOL_CloseComPort(ComPortRecord *record) {
    ComPortIo *io = PortOf(record);
    // A record with no port gives OK, so a second close does nothing.
    if (io == nullptr) {
        return TOOL_RESULT_OK;
    }
    record->eventMask = 0;
    // Drain is called first, and its result picks which purge runs.
    PurgeKeepingWrites(io, io->Drain());
    delete io;
    record->port = nullptr;
    return TOOL_RESULT_OK;
}

bool IsComPortOpen(const ComPortRecord *record) { return record != nullptr && record->port != nullptr; }

bool PurgeComPort(ComPortRecord *record) { return IsComPortOpen(record) && PortOf(record)->Purge(); }

int ChangeComPortBaudRate(ComPortRecord *record, uint8_t code) {
    ComPortIo *io = PortOf(record);
    if (io == nullptr) {
        return TOOL_RESULT_COM_PORT_ERROR;
    }
    io->ReadState();
    // On success the result is the speed code of the rate in use before, not TOOL_RESULT_OK.
    const uint8_t previous = BaudToSpeedCode(record->baudRate);
    const uint32_t rate = SpeedCodeToBaud(code);
    if (rate == 0) {
        // An unknown code is refused before draining, so nothing on the port changes.
        return TOOL_RESULT_INVALID_VALUE;
    }
    // Bytes still queued leave at the rate they were written at.
    const bool drained = io->Drain();
    if (!io->SetBaudRate(rate)) {
        return TOOL_RESULT_COM_PORT_ERROR;
    }
    record->baudRate = rate;
    PurgeKeepingWrites(io, drained);
    return previous;
}

int ComWriteOnce(ComPortRecord *record, const void *data, uint32_t count, uint32_t *written) {
    *written = 0;
    ComPortIo *io = PortOf(record);
    if (io == nullptr) {
        return TOOL_RESULT_COM_PORT_ERROR;
    }
    // At most kMaxWritePiece bytes per call; WriteSome waits up to one 1000 ms slice and may
    // report 0 written.
    const uint32_t piece = count < kMaxWritePiece ? count : kMaxWritePiece;
    const long n = io->WriteSome(static_cast<const uint8_t *>(data), piece, kWriteSliceMs);
    if (n < 0) {
        return TOOL_RESULT_COM_PORT_ERROR;
    }
    *written = static_cast<uint32_t>(n);
    return TOOL_RESULT_OK;
}

int ComReadOnce(ComPortRecord *record, void *buffer, uint32_t count, uint32_t *read) {
    *read = 0;
    ComPortIo *io = PortOf(record);
    if (io == nullptr) {
        return TOOL_RESULT_COM_PORT_ERROR;
    }
    // The read returns under the time-outs set in SetUpOpenPort, possibly with fewer bytes than
    // asked for, or none.
    const long n = io->Read(static_cast<uint8_t *>(buffer), count);
    if (n < 0) {
        return TOOL_RESULT_COM_PORT_ERROR;
    }
    *read = static_cast<uint32_t>(n);
    return TOOL_RESULT_OK;
}

int TOOL_WriteComPortWithTimeout(ComPortRecord *record, const void *data, uint32_t count, uint8_t units) {
    // Units 0 means the default; the limit is units times WriteUnitMs(), widened to 64 bits before
    // multiplying.
    const uint64_t limit = uint64_t(units == 0 ? kDefaultWriteUnits : units) * WriteUnitMs();
    const auto *bytes = static_cast<const uint8_t *>(data);
    uint32_t lastProgress = vrdn::platform::TickCount32();
    uint32_t done = 0;
    // As a do-while, a count of 0 still makes one zero-length write call.
    do {
        uint32_t written = 0;
        const int result = ComWriteOnce(record, bytes + done, count - done, &written);
        if (result != TOOL_RESULT_OK) {
            return result;
        }
        const uint32_t now = vrdn::platform::TickCount32();
        if (written > 0) {
            lastProgress = now;
        } else if (TicksSince(lastProgress, now) > limit) {
            return TOOL_RESULT_TIMEOUT;
        }
        done += written;
    } while (done < count);
    return TOOL_RESULT_OK;
}

int TOOL_ReadComPortWithTimeout(ComPortRecord *record, void *buffer, uint32_t count, uint8_t units) {
    const uint8_t shown = units == 0 ? kDefaultReadUnits : units;
    const uint64_t limit = uint64_t(shown) * ReadUnitMs();
    auto *bytes = static_cast<uint8_t *>(buffer);
    uint32_t lastProgress = vrdn::platform::TickCount32();
    uint32_t done = 0;
    // A count of 0 returns OK at once without touching the port.
    while (done < count) {
        uint32_t read = 0;
        const int result = ComReadOnce(record, bytes + done, count - done, &read);
        if (result != TOOL_RESULT_OK) {
            return result;
        }
        const uint32_t now = vrdn::platform::TickCount32();
        if (read > 0) {
            lastProgress = now;
        } else if (TicksSince(lastProgress, now) > limit) {
            std::printf("TOOL_ReadComPortWithTimeout timeout = %d!\n", shown);
            return TOOL_RESULT_TIMEOUT;
        }
        done += read;
    }
    return TOOL_RESULT_OK;
}

int TOOL_OpenSerialPort(ComPortRecord *record) {
    if (record == nullptr) {
        std::printf("\nTOOL_OpenSerialPort: Error, Invalid comPort pointer.");
        return TOOL_RESULT_ERROR;
    }
    // Reset so the printed code comes from this attempt; refusals that set no error print 0.
    lastOpenError = 0;
    const int result = TOOL_OpenComPort(record);
    if (result != TOOL_RESULT_OK) {
        std::printf("\nTOOL_OpenSerialPort: Error, COM Port open failed with error code = %d", lastOpenError);
    }
    return result;
}

void TOOL_CloseSerialPort(ComPortRecord *record) {
    if (record == nullptr) {
        std::printf("\nTOOL_CloseSerialPort: Error, Invalid comPort pointer.");
        return;
    }
    TOOL_CloseComPort(record);
}

int ProbeComPort(const char *portName) {
    if (portName == nullptr) {
        return TOOL_RESULT_COM_PORT_ERROR;
    }
    int error = 0;
    // The opened ComPortIo is destroyed at the end of this statement; nothing is configured or
    // stored in a record.
    return OpenComPortIo(portName, &error) ? TOOL_RESULT_OK : TOOL_RESULT_COM_PORT_ERROR;
}

void SetComWriteTimeoutUnits(uint8_t units) { writeUnits = units; }
void SetComReadTimeoutUnits(uint8_t units) { readUnits = units; }
uint8_t ComWriteTimeoutUnits() { return writeUnits; }
uint8_t ComReadTimeoutUnits() { return readUnits; }

} // namespace sorvind
