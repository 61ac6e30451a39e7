/* libcarvolt.so as its callers see it: loaded by absolute path, the three
 * functions looked up by name, answering from a COM namespace in a temp
 * folder (links to a pseudo-terminal slave held open, one-line .desc files).
 * Usage: carvolt_load_test /path/to/libcarvolt.so */
#define _GNU_SOURCE
#include <dlfcn.h>
#include <errno.h>
#include <fcntl.h>
#include <ftw.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/stat.h>
#include <unistd.h>

#include "carvolt.h"

/* The description a port must have, or begin with, for it to match. */
#define REFERENCE "Veradyne USB to Serial"
/* A value no call should produce; finding it still in place afterwards shows a function wrote
   nothing through that pointer. */
#define UNTOUCHED (-77)
/* Room beyond CARVOLT_MAX_PORTS, so a write past the bound shows up as a change to array[255]. */
#define ARRAY_ROOM 300

static const char *gLibrary;
static PortEnumerationFunc gFirst;
static PortEnumerationAllFunc gAll;
static PortEnumerationDetectByNumberFunc gByNumber;
/* Path of the pty slave that every port entry links to. */
static char gTty[256];
static char gRoot[] = "/tmp/carvolt-test-XXXXXX";
/* Grows with each new namespace; it names the case's folder and appears in failure messages. */
static int gCaseNumber;
static int gFailures;

/* Counts failures instead of exiting, so every case runs and main reports the total. */
#define CHECK(cond)                                                                                          \
    do {                                                                                                     \
        if (!(cond)) {                                                                                       \
            fprintf(stderr, "%s:%d: case %d: %s failed\n", __FILE__, __LINE__, gCaseNumber, #cond);          \
            ++gFailures;                                                                                     \
        }                                                                                                    \
    } while (0)

/* A fresh, empty namespace folder; VRDN_COM_DIR points at it. */
static const char *NewNamespace(void) {
    static char dir[512];
    /* Folders are named ns1, ns2 and so on; the static buffer is overwritten by each call. */
    snprintf(dir, sizeof dir, "%s/ns%d", gRoot, ++gCaseNumber);
    if (mkdir(dir, 0700) != 0) {
        perror(dir);
        exit(2);
    }
    /* Set before the case's calls, so each call reads the namespace of the current case. */
    setenv("VRDN_COM_DIR", dir, 1);
    return dir;
}

/* dir/name -> the pty slave, with dir/name.desc holding description unless
 * it is NULL. */
static void AddPort(const char *dir, const char *name, const char *description) {
    char path[1024];
    snprintf(path, sizeof path, "%s/%s", dir, name);
    if (symlink(gTty, path) != 0) {
        perror(path);
        exit(2);
    }
    if (description) {
        snprintf(path, sizeof path, "%s/%s.desc", dir, name);
        FILE *file = fopen(path, "w");
        if (!file) {
            perror(path);
            exit(2);
        }
        /* Written with a line end; the empty-description case expects that line end not to count. */
        fprintf(file, "%s\n", description);
        fclose(file);
    }
}

static void FillArray(int *array, int size) {
    for (int i = 0; i < size; ++i) {
        array[i] = UNTOUCHED;
    }
}

static void OtherDescriptionOnly(void) {
    const char *dir = NewNamespace();
    AddPort(dir, "COM1", "Some Modem");
    int port = UNTOUCHED;
    CHECK(gFirst(&port) == 0);
    /* The call fails yet leaves 1, because the number is stored before the description is judged. */
    CHECK(port == 1);
    int array[4];
    FillArray(array, 4);
    int count = UNTOUCHED;
    CHECK(gAll(array, &count) == 0);
    CHECK(count == 0);
    /* With no match the count is set to 0 and the array is left unwritten. */
    CHECK(array[0] == UNTOUCHED);
    CHECK(gByNumber(1) == 0);
}

static void TwoMatchingPortsInWalkOrder(void) {
    const char *dir = NewNamespace();
    AddPort(dir, "COM9", REFERENCE);
    AddPort(dir, "COM5", "Some Modem");
    AddPort(dir, "COM3", REFERENCE);
    AddPort(dir, "COM12", NULL); /* "Serial Port" */
    int port = UNTOUCHED;
    CHECK(gFirst(&port) == 1);
    /* COM9 was made first, but the walk runs in ascending number, so 3 comes first. */
    CHECK(port == 3);
    int array[4];
    FillArray(array, 4);
    int count = UNTOUCHED;
    CHECK(gAll(array, &count) == 1);
    CHECK(count == 2);
    /* Only count entries are written; array[2] keeps the sentinel. */
    CHECK(array[0] == 3 && array[1] == 9 && array[2] == UNTOUCHED);
    CHECK(gByNumber(9) == 1);
    CHECK(gByNumber(3) == 1);
    CHECK(gByNumber(5) == 0);
    CHECK(gByNumber(12) == 0);
    CHECK(gByNumber(4) == 0);
}

static void Descriptions(void) {
    static const struct {
        const char *description;
        int matches;
    } cases[] = {
        {REFERENCE, 1},
        {"Veradyne USB", 1},
        {"V", 1},
        {REFERENCE " Port", 0},
        {"veradyne usb to serial", 0},
        {"Veradyne USB to Serial\t", 0},
        {"USB to Serial", 0},
        {"", 1},                 /* a .desc of just a line end */
        {NULL, 0},               /* no .desc: "Serial Port" */
        {"Veradyne\xc3\xa9", 0}, /* not text in the C locale */
    };
    for (size_t i = 0; i < sizeof cases / sizeof cases[0]; ++i) {
        const char *dir = NewNamespace();
        AddPort(dir, "COM5", cases[i].description);
        int port = UNTOUCHED;
        CHECK(gFirst(&port) == cases[i].matches);
        /* The lone port's number lands in port whether it matches or not. */
        CHECK(port == 5);
        CHECK(gByNumber(5) == cases[i].matches);
    }
    /* 300 characters: longer than the text buffer, skipped. */
    char longText[301];
    memset(longText, 'V', 300);
    longText[300] = '\0';
    const char *dir = NewNamespace();
    AddPort(dir, "COM5", longText);
    int port = UNTOUCHED;
    CHECK(gFirst(&port) == 0);
}

static void Names(void) {
    static const struct {
        const char *name;
        int number; /* -1: skipped */
    } cases[] = {
        {"COM12", 12},       {"com7", 7},     {"cOm8", 8},       {"COM007", 7},
        {"COM0", 0},         {"COM255", 255}, {"COM", -1},       {"COMA", -1},
        {"COM1a", -1},       {"LPT1", -1},    {"COM5.desc", -1}, {"COM256", -1},
        {"COM-1", -1},       {"COM+1", -1},   {" COM1", -1},     {"COM12345678901234567890", -1},
        {"COM\xd9\xa1", -1},
    };
    for (size_t i = 0; i < sizeof cases / sizeof cases[0]; ++i) {
        const char *dir = NewNamespace();
        AddPort(dir, cases[i].name, REFERENCE);
        int port = UNTOUCHED;
        /* Each namespace holds one port, so found is also the expected return value and count. */
        const int found = cases[i].number >= 0;
        CHECK(gFirst(&port) == found);
        /* A skipped name passes no port, so nothing is written. */
        CHECK(port == (found ? cases[i].number : UNTOUCHED));
        int array[2];
        FillArray(array, 2);
        int count = UNTOUCHED;
        CHECK(gAll(array, &count) == found);
        CHECK(count == found);
        CHECK(array[0] == (found ? cases[i].number : UNTOUCHED));
        if (found) {
            CHECK(gByNumber(cases[i].number) == 1);
        }
    }
}

/* Entries that are not present are not ports, whatever their names. */
static void OnlyPresentEntries(void) {
    const char *dir = NewNamespace();
    char path[1024];
    snprintf(path, sizeof path, "%s/COM2", dir);
    /* A dangling link, a plain file and a folder: none of them is present as a port. */
    CHECK(symlink("/nonexistent/tty", path) == 0);
    snprintf(path, sizeof path, "%s/COM3", dir);
    FILE *file = fopen(path, "w");
    CHECK(file != NULL);
    if (file) {
        fclose(file);
    }
    snprintf(path, sizeof path, "%s/COM4", dir);
    CHECK(mkdir(path, 0700) == 0);
    int port = UNTOUCHED;
    CHECK(gFirst(&port) == 0);
    CHECK(port == UNTOUCHED);
}

/* One number under several entry names: all of them are walked, equal
 * numbers by entry name. */
static void MoreThanTheBoundOfMatchingPorts(void) {
    const char *dir = NewNamespace();
    char name[32];
    /* COM0 to COM255 plus com1 to com10 make 266 matching entries, more than the 255 that can be
       stored. */
    for (int n = 0; n <= 255; ++n) {
        snprintf(name, sizeof name, "COM%d", n);
        AddPort(dir, name, REFERENCE);
    }
    for (int n = 1; n <= 10; ++n) {
        snprintf(name, sizeof name, "com%d", n);
        AddPort(dir, name, REFERENCE);
    }
    static int array[ARRAY_ROOM];
    FillArray(array, ARRAY_ROOM);
    int count = UNTOUCHED;
    CHECK(gAll(array, &count) == 1);
    CHECK(count == 255);
    /* Sorted, numbers 1 to 10 appear twice, filling array[1] to array[20]; from array[21] on, the
       value is the index minus 10, so array[254] holds 244. */
    CHECK(array[0] == 0 && array[1] == 1 && array[2] == 1 && array[3] == 2 && array[4] == 2);
    CHECK(array[21] == 11);
    CHECK(array[254] == 244);
    CHECK(array[255] == UNTOUCHED);
    /* Detection walks every port, so 255 is found even though it was not stored. */
    CHECK(gByNumber(255) == 1);
}

/* Runs call with stdout going to a file; returns what it printed. */
static const char *Printed(void (*call)(void)) {
    static char text[512];
    char path[512];
    snprintf(path, sizeof path, "%s/stdout%d", gRoot, gCaseNumber);
    /* Flushed before and after the redirect so output buffered outside the call lands on the right
       side of it. */
    fflush(stdout);
    const int saved = dup(1);
    const int file = open(path, O_RDWR | O_CREAT | O_TRUNC, 0600);
    dup2(file, 1);
    call();
    fflush(stdout);
    dup2(saved, 1);
    close(saved);
    /* Read from offset 0, since the descriptor's offset sits at the end after the writes. */
    const ssize_t length = pread(file, text, sizeof text - 1, 0);
    text[length > 0 ? length : 0] = '\0';
    close(file);
    return text;
}

/* Globals, because Printed takes a call without arguments. */
static int gPort, gCount, gArray[2], gResults[3];
static void CallAll(void) {
    /* Reset to the sentinel so any write through a pointer can be seen. */
    gPort = gCount = gArray[0] = UNTOUCHED;
    gResults[0] = gFirst(&gPort);
    gResults[1] = gAll(gArray, &gCount);
    gResults[2] = gByNumber(1);
}

static void UnreadableAndMissingFolders(void) {
    const char *dir = NewNamespace();
    char file[1024];
    snprintf(file, sizeof file, "%s/not-a-folder", dir);
    fclose(fopen(file, "w"));
    setenv("VRDN_COM_DIR", file, 1);
    char expected[256];
    snprintf(expected, sizeof expected, "SetDLPort: Error, SetupDiGetClassDevs failed with error code = %d\n",
             ENOTDIR);
    char three[800];
    /* Each of the three calls prints the ENOTDIR message once. */
    snprintf(three, sizeof three, "%s%s%s", expected, expected, expected);
    CHECK(strcmp(Printed(CallAll), three) == 0);
    CHECK(gResults[0] == 0 && gResults[1] == 0 && gResults[2] == 0);
    CHECK(gPort == UNTOUCHED && gCount == UNTOUCHED && gArray[0] == UNTOUCHED);

    snprintf(file, sizeof file, "%s/missing", dir);
    setenv("VRDN_COM_DIR", file, 1);
    CHECK(strcmp(Printed(CallAll), "") == 0);
    CHECK(gResults[0] == 0 && gResults[1] == 0 && gResults[2] == 0);
    /* A missing folder counts as an empty namespace: nothing is printed, and only the count is
       written, as 0. */
    CHECK(gPort == UNTOUCHED && gCount == 0 && gArray[0] == UNTOUCHED);
}

/* The console programs' side: load, look up, one call with an int set to 0,
 * "com%d" from the number, unload. */
static void CallerOfTheConsolePrograms(void) {
    const char *dir = NewNamespace();
    AddPort(dir, "COM17", REFERENCE);
    void *library = dlopen(gLibrary, RTLD_NOW);
    CHECK(library != NULL);
    if (!library) {
        return;
    }
    PortEnumerationFunc find = (PortEnumerationFunc)dlsym(library, "PortEnumeration");
    CHECK(find != NULL);
    /* Starts at 0 and is formatted only on success. */
    int port = 0;
    char portName[16] = "";
    if (find && find(&port)) {
        snprintf(portName, sizeof portName, "com%d", port);
    }
    CHECK(dlclose(library) == 0);
    CHECK(strcmp(portName, "com17") == 0);
}

/* With FTW_DEPTH a folder's contents are removed before the folder, and FTW_PHYS removes the links
   themselves rather than following them. */
static int RemoveOne(const char *path, const struct stat *st, int kind, struct FTW *walk) {
    (void)st;
    (void)kind;
    (void)walk;
    return remove(path);
}

int main(int argc, char **argv) {
    if (argc != 2) {
        fprintf(stderr, "usage: %s LIBRARY\n", argv[0]);
        return 2;
    }
    gLibrary = argv[1];
    void *library = dlopen(gLibrary, RTLD_NOW);
    if (!library) {
        fprintf(stderr, "%s\n", dlerror());
        return 1;
    }
    gFirst = (PortEnumerationFunc)dlsym(library, "PortEnumeration");
    gAll = (PortEnumerationAllFunc)dlsym(library, "PortEnumerationAll");
    gByNumber = (PortEnumerationDetectByNumberFunc)dlsym(library, "PortEnumerationDetectByNumber");
    if (!gFirst || !gAll || !gByNumber) {
        fprintf(stderr, "missing export\n");
        return 1;
    }
    /* Opens a pty pair to get a slave path, then creates the temp root. */
    const int master = posix_openpt(O_RDWR | O_NOCTTY);
    if (master < 0 || grantpt(master) != 0 || unlockpt(master) != 0 ||
        ptsname_r(master, gTty, sizeof gTty) != 0 || !mkdtemp(gRoot)) {
        perror("setup");
        return 2;
    }
    const int slave = open(gTty, O_RDWR | O_NOCTTY);

    /* The cases share gCaseNumber, so every case gets folders of its own. */
    OtherDescriptionOnly();
    TwoMatchingPortsInWalkOrder();
    Descriptions();
    Names();
    OnlyPresentEntries();
    MoreThanTheBoundOfMatchingPorts();
    UnreadableAndMissingFolders();
    CallerOfTheConsolePrograms();

    close(slave);
    close(master);
    dlclose(library);
    /* A failed clean-up is reported but does not change the exit status. */
    if (nftw(gRoot, RemoveOne, 16, FTW_DEPTH | FTW_PHYS) != 0) {
        fprintf(stderr, "could not remove %s\n", gRoot);
    }
    if (gFailures) {
        fprintf(stderr, "%d check(s) failed\n", gFailures);
        return 1;
    }
    printf("all cases passed\n");
    return 0;
}
