/* System-parameter compiler of libsorvind.so: compile parameter sources into
 * images, read and write images, print them back as keyword text, and get,
 * set and list single keywords. Calls are serialised inside the library; the
 * report text handed out stays valid until the next compiler call.
 *
 * Value and options buffers of handler keywords hold 5000 bytes; the library
 * never reads or writes more than that through them. */
#ifndef SORVIND_SYSPARM_H
#define SORVIND_SYSPARM_H

#include <stdint.h>

#include "sorvind_result.h"

#if defined(__GNUC__)
#define SORVIND_API __attribute__((visibility("default")))
#else
#define SORVIND_API
#endif

#ifdef __cplusplus
extern "C" {
#endif

/* Bytes of a value or options buffer for handler keywords. */
#define SORVIND_PARM_BUFFER_SIZE 5000

/* Compiles a parameter source (C preprocessor directives allowed) and writes
 * loadType 1 the independent image, 2 the dependent image, 3 or 4 the whole
 * area. *text receives the report (null when nothing was reported). An out
 * that is src (same device and inode), or a src that is the preprocessed text
 * "gen_sysparm.txt" in the current folder, is refused with 202, nothing written. */
SORVIND_API int TOOL_ParseSystemParms(int loadType, const char *src, const char *out, char **text);
/* 181 option texts and a null pointer: the preprocessor's argument vector;
 * entry 179 holds the last source name. */
SORVIND_API char **TOOL_GetBuildEnvironment(void);

/* Run settings of the next compile or print-back, cleared at its end. */
SORVIND_API void *TOOL_SetNoFail(void *noFail);
SORVIND_API int TOOL_SetVerbosity(int verbosity);
SORVIND_API extern unsigned char Sorvind_suppress_errors;
SORVIND_API extern unsigned char Sorvind_suppress_warnings;

/* Image files: type 1 independent image, 2 dependent image, 3 or 4 the whole
 * area (only the low 8 bits of type count). */
SORVIND_API int TOOL_ReadBinary(int type, const char *file);
SORVIND_API int TOOL_WriteBinary(int type, const char *file);
/* Prints an image file as keyword text, appended to txt: type 5 independent,
 * 6 dependent, 7 or 8 the whole area. A txt that is img (same device and
 * inode) is refused with 202, nothing written. */
SORVIND_API int TOOL_ParseSystemBinary(int type, const char *img, const char *txt, char **text);
SORVIND_API int TOOL_GetSysparmImgSize(uint32_t *independentSize, uint16_t *dependentSize);
SORVIND_API int TOOL_GetSorvindVersion(uint16_t *version);

/* Single keywords of the image in memory. For handler keywords the value
 * (get: key texts in, answer out) and options buffers hold 5000 bytes. */
SORVIND_API int TOOL_GetParm(const char *kw, uint8_t *fmt, uint8_t *count, int32_t *lo, int32_t *hi,
                             void *value);
SORVIND_API int TOOL_SetParm(const char *kw, const uint8_t *fmt, void *value);
SORVIND_API int TOOL_GetParmOptions(const char *kw, void *ctx, char *out);

/* Compiles a DSP patch file (and a second one, or null) into the 49440-byte
 * patch image out. Returns 0; 1 a patch line failed; 201 a patch file cannot
 * be opened; 202 out cannot be created or is one of the patch files (same
 * device and inode: refused before anything is written); 204 out cannot be
 * written whole.
 * *text receives the messages (checksums, errors), valid until the next call. */
SORVIND_API int TOOL_ParseDspPatch(const char *first, const char *second, const char *out, char **text);

#ifdef __cplusplus
}
#endif

#endif
