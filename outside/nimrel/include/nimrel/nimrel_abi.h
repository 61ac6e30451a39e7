/* libnimrel.so: reads an XML download script (docs/xml-script.md) into
 * command descriptors. Load it by absolute path from your own install tree
 * and look the six functions up by name. It holds one loaded script at a
 * time and is not thread-safe.
 *
 * Every text field is NUL-terminated; a value too long for its field is a
 * load error, never cut. */
#ifndef NIMREL_ABI_H
#define NIMREL_ABI_H

#include <stddef.h>
#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

#ifdef NIMREL_BUILDING
#define NIMREL_API __attribute__((visibility("default")))
#else
#define NIMREL_API
#endif

#define NIMREL_TEXT_FIELD 1024
#define NIMREL_SHORT_FIELD 16
#define NIMREL_MAX_PARTITIONS 64
/* Larger script files are refused before they are parsed. */
#define NIMREL_MAX_FILE_SIZE (1024 * 1024)

typedef struct NimrelPartition {
    char name[NIMREL_SHORT_FIELD];
    char start[NIMREL_TEXT_FIELD];  /* start address text, or "-" */
    char length[NIMREL_TEXT_FIELD]; /* size text, "-", or a file name */
    char attributes[NIMREL_SHORT_FIELD];
    char image[NIMREL_TEXT_FIELD];  /* image file path */
} NimrelPartition;

typedef struct NimrelCommand {
    char name[NIMREL_TEXT_FIELD];
    char cmdline[NIMREL_TEXT_FIELD];
    uint32_t reserved;
    int32_t useDefault;
    int32_t updateCmdline;
    int32_t hasTableAddress;
    uint32_t tableAddress;
    uint32_t partitionCount;
    /* Owned by the descriptor: DeallocateMem frees them. */
    NimrelPartition *partitions[NIMREL_MAX_PARTITIONS];
} NimrelCommand;

#ifdef __cplusplus
#define NIMREL_LAYOUT(condition) static_assert(condition, #condition)
#else
#define NIMREL_LAYOUT(condition) _Static_assert(condition, #condition)
#endif
NIMREL_LAYOUT(offsetof(NimrelPartition, name) == 0);
NIMREL_LAYOUT(offsetof(NimrelPartition, start) == 16);
NIMREL_LAYOUT(offsetof(NimrelPartition, length) == 1040);
NIMREL_LAYOUT(offsetof(NimrelPartition, attributes) == 2064);
NIMREL_LAYOUT(offsetof(NimrelPartition, image) == 2080);
NIMREL_LAYOUT(sizeof(NimrelPartition) == 3104);
NIMREL_LAYOUT(offsetof(NimrelCommand, name) == 0);
NIMREL_LAYOUT(offsetof(NimrelCommand, cmdline) == 1024);
NIMREL_LAYOUT(offsetof(NimrelCommand, reserved) == 2048);
NIMREL_LAYOUT(offsetof(NimrelCommand, useDefault) == 2052);
NIMREL_LAYOUT(offsetof(NimrelCommand, updateCmdline) == 2056);
NIMREL_LAYOUT(offsetof(NimrelCommand, hasTableAddress) == 2060);
NIMREL_LAYOUT(offsetof(NimrelCommand, tableAddress) == 2064);
NIMREL_LAYOUT(offsetof(NimrelCommand, partitionCount) == 2068);
NIMREL_LAYOUT(offsetof(NimrelCommand, partitions) == 2072);
#undef NIMREL_LAYOUT

/* A zeroed descriptor in *command: not 0 on success; 0 on failure or for a
 * null argument. */
NIMREL_API int AllocateMem(NimrelCommand **command);
/* Frees the descriptor and its partition descriptors and sets *command to
 * null; null-safe. */
NIMREL_API void DeallocateMem(NimrelCommand **command);
/* 0 when the whole file parsed and validated; otherwise not 0, the reason on
 * stderr as "nimrel: <file>:<line>: <reason>" and nothing loaded. A new load
 * replaces the script loaded before. */
NIMREL_API int LoadUsbDownloadXML(const char *path);
/* Safe when nothing is loaded. */
NIMREL_API void UnLoadUsbDownloadXML(void);
/* The number of commands of the loaded script; 0 when none is loaded. */
NIMREL_API int GetNumCommandDescriptor(void);
/* 0 after filling a descriptor from AllocateMem with command index (script
 * order); the partition descriptors are copies the descriptor owns (those
 * of an earlier fill are freed). Not 0 for a null descriptor, a bad index or
 * no script. */
NIMREL_API int GetCommandDescriptor(NimrelCommand *command, int index);

/* The types of the functions, for callers that look them up by name. */
typedef int (*NimrelAllocateMem)(NimrelCommand **);
typedef void (*NimrelDeallocateMem)(NimrelCommand **);
typedef int (*NimrelLoadUsbDownloadXML)(const char *);
typedef void (*NimrelUnLoadUsbDownloadXML)(void);
typedef int (*NimrelGetNumCommandDescriptor)(void);
typedef int (*NimrelGetCommandDescriptor)(NimrelCommand *, int);

#ifdef __cplusplus
}
#endif

#endif /* NIMREL_ABI_H */
