/* An outside host written in C: loads the library by path, resolves every
 * listed export, checks two plain answers and runs one image download on
 * COM5 (VRDN_COM_DIR names the folder). Exit 0 when all went as expected.
 * Usage: probe LIBRARY EXPORTS IMAGE */
#include <dlfcn.h>
#include <stdio.h>
#include <string.h>

#include "../include/sorvind.h"

/* Prints the reason to stderr and returns exit status 1, which every failure path uses. */
static int Fail(const char *what) {
    fprintf(stderr, "probe: %s\n", what);
    return 1;
}

/* Reads the first whitespace-separated word, up to 127 characters, of each line and skips lines
   starting with # and blank lines. Returns 1 at the first name the library does not export;
   otherwise prints the count. */
static int ResolveListed(void *library, const char *exports) {
    FILE *list = fopen(exports, "r");
    char line[256];
    int count = 0;
    if (list == NULL) {
        return Fail("cannot read the exports list");
    }
    while (fgets(line, sizeof line, list) != NULL) {
        char name[128];
        if (line[0] == '#' || sscanf(line, "%127s", name) != 1) {
            continue;
        }
        if (dlsym(library, name) == NULL) {
            fprintf(stderr, "probe: %s not found\n", name);
            fclose(list);
            return 1;
        }
        ++count;
    }
    fclose(list);
    printf("resolved %d\n", count);
    return 0;
}

int main(int argc, char **argv) {
    void *library;
    const char *(*resultText)(int);
    uint8_t (*speedCode)(const char *);
    int (*download)(const char *, ComPortRecord *, uint32_t, TOOL_ProgressCb);
    ComPortRecord record;
    int result;
    if (argc != 4) {
        return Fail("usage: probe LIBRARY EXPORTS IMAGE");
    }
    /* RTLD_NOW binds every symbol at load time, so an unresolved dependency fails here rather than
       at the first call. */
    library = dlopen(argv[1], RTLD_NOW | RTLD_LOCAL);
    if (library == NULL) {
        return Fail(dlerror());
    }
    if (ResolveListed(library, argv[2]) != 0) {
        return 1;
    }
    *(void **)&resultText = dlsym(library, "TOOL_GetResultStr");
    *(void **)&speedCode = dlsym(library, "TOOL_StrToComportBaudRate");
    *(void **)&download = dlsym(library, "TOOL_DownloadImage");
    if (strcmp(resultText(220), "Operation canceled") != 0) {
        return Fail("result text of 220");
    }
    if (speedCode("921k") != 0x8B) {
        return Fail("speed code of 921k");
    }
    /* These two names must stay hidden inside the library. */
    if (dlsym(library, "TOOL_USBCleanFlash") != NULL || dlsym(library, "TOOL_OpenComPortRetry") != NULL) {
        return Fail("an internal function is exported");
    }
    memset(&record, 0, sizeof record);
    strcpy(record.portName, "COM5");
    record.speedCode = 0x88;
    /* Downloads to 0x00400000 with no progress callback; the API test reads the simulated phone's
       memory at that address. */
    result = download(argv[3], &record, 0x00400000u, NULL);
    if (result != 0) {
        fprintf(stderr, "probe: download gave %d (%s)\n", result, resultText(result));
        return 1;
    }
    printf("downloaded\n");
    dlclose(library);
    return 0;
}
