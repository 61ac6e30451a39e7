/* Sorvind's download functions: a plain C interface for an outside host.
 *
 * The library starts no threads and takes one call at a time. Every call
 * blocks until it is done and reports progress only through the callbacks
 * passed in. No exception leaves a function: an internal failure gives 205
 * ("Internal error"), or 0 from TOOL_StrToComportBaudRate. A null record or
 * path gives 200 ("Invalid argument") without port traffic, except
 * TOOL_CloseComPort, which keeps its 0.
 *
 * ELF has no ordinals; the number a Windows host imports each function by is
 * given beside its prototype. The compiler's functions keep their own header,
 * sorvind_sysparm.h. Results are the ToolResult values of sorvind_result.h.
 */
#ifndef SORVIND_H
#define SORVIND_H

#include <stdint.h>

#include "sorvind_port.h"
#include "sorvind_result.h"

#ifdef __cplusplus
extern "C" {
#endif

/* 5 */ const char *TOOL_GetResultStr(int result);
/* 12 */ TOOL_ExtProgressCb TOOL_SetExtProgressCb(TOOL_ExtProgressCb callback);
/* 30 */ int TOOL_CloseComPort(ComPortRecord *record);
/* 31 */ int TOOL_WriteComPortWithTimeout(ComPortRecord *record, const void *data, uint32_t count,
                                          uint8_t units);
/* 32 */ int TOOL_ReadComPortWithTimeout(ComPortRecord *record, void *buffer, uint32_t count, uint8_t units);
/* 33 */ int TOOL_OpenComPort(ComPortRecord *record);
/* 40 */ int TOOL_DownloadFlashDriver(const char *path, ComPortRecord *record);
/* 41 */ uint8_t TOOL_StrToComportBaudRate(const char *text);
/* 50 */ int TOOL_DownloadDriver(const char *path, ComPortRecord *record);
/* 60 */ int TOOL_DownloadImage(const char *image, ComPortRecord *record, uint32_t address,
                                TOOL_ProgressCb progress);
/* 61 */ int TOOL_USBDownloadImage(const char *image, ComPortRecord *record, uint32_t address,
                                   TOOL_ProgressCb progress);
/* 62 */ int TOOL_USBDownloadImageEx(const char *image, ComPortRecord *record, uint32_t address,
                                     TOOL_ProgressCb progress, uint8_t clean);
/* 70 */ int TOOL_SetPcCardToDownloadMode(ComPortRecord *record);
/* 80 */ int TOOL_CaptureImage(const char *output, ComPortRecord *record, uint32_t address, uint32_t size,
                               TOOL_ProgressCb progress);
/* 81 */ int TOOL_USBCaptureImage(const char *output, ComPortRecord *record, uint32_t address, uint32_t size,
                                  TOOL_ProgressCb progress);
/* 90 */ int TOOL_SetNextMode(uint8_t mode);

#ifdef __cplusplus
}
#endif

#endif
