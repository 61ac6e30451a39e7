/* The port record and the progress callbacks of Sorvind's download
 * functions (declared in sorvind.h). Plain C. */
#ifndef SORVIND_PORT_H
#define SORVIND_PORT_H

#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

/* The port record, owned by the host: zero-fill it, copy the port name
 * ("COMn" for the entry COMn of the COM folder, or a device path holding '/')
 * with its NUL into portName and set speedCode; the library fills in the rest
 * and never allocates or frees the record. A zero-filled record is closed. */
typedef struct ComPortRecord {
    char portName[16]; /* offset 0: NUL within the 16 bytes */
    uint8_t speedCode; /* offset 16: 0x88 115k ... 0x93 812k */
    uint8_t reserved0[7];
    void *port;              /* offset 24: the library's port; null when closed */
    uint32_t baudRate;       /* line rate as last set by the open or a baud change */
    uint32_t eventMask;      /* kept without effect */
    uint32_t readQueueSize;  /* kept without effect */
    uint32_t writeQueueSize; /* kept without effect */
    uint8_t reserved[80];    /* the library's; 128 bytes in all */
} ComPortRecord;

/* Block progress: 0 after each piece of a block, 1 when the block is done. */
typedef void (*TOOL_ProgressCb)(int);
/* Byte count of each piece written. */
typedef void (*TOOL_ExtProgressCb)(uint32_t bytes);

#ifdef __cplusplus
}
#endif

#endif
