/* libcarvolt.so: which COM port of the COM namespace (VRDN_COM_DIR, default
 * /dev/vrdn) is the phone's USB-to-serial function. Load it by absolute path
 * from your own install tree and look the functions up by name; no set-up or
 * clean-up call is needed and no state outlives a call.
 *
 * A port counts when its entry is present (resolves to a character device),
 * its name is "COM" (any case) followed by decimal digits with a value of at
 * most 255, and its description is "Veradyne USB to Serial" or a leading
 * part of it.
 *
 * Exports, in this order: PortEnumeration, PortEnumerationAll,
 * PortEnumerationDetectByNumber. Each returns 1 or 0. A namespace folder that
 * exists but cannot be read prints
 * "SetDLPort: Error, SetupDiGetClassDevs failed with error code = <errno>"
 * on standard output, returns 0 and writes through no pointer; a missing
 * folder is an empty namespace. */
#ifndef CARVOLT_H
#define CARVOLT_H

#ifdef __cplusplus
extern "C" {
#endif

#ifdef CARVOLT_BUILDING
#define CARVOLT_API __attribute__((visibility("default")))
#else
#define CARVOLT_API
#endif

#define CARVOLT_FILE_VERSION "1.0.0.4"
#define CARVOLT_PRODUCT_VERSION "1.0.0.1"

/* The most numbers PortEnumerationAll ever writes: give it room for this many. */
#define CARVOLT_MAX_PORTS 255

/* 1 and the first matching port's number in *portNumber; 0 when none. On 0,
 * *portNumber may hold the number of a port that did not match: ignore it. */
CARVOLT_API int PortEnumeration(int *portNumber);

/* Every matching port's number, in ascending order, into portNumbers (room
 * for CARVOLT_MAX_PORTS ints), and their count into *count; 1 when the count
 * is above 0. */
CARVOLT_API int PortEnumerationAll(int *portNumbers, int *count);

/* 1 when a matching port has this number. */
CARVOLT_API int PortEnumerationDetectByNumber(int portNumber);

typedef int (*PortEnumerationFunc)(int *);
typedef int (*PortEnumerationAllFunc)(int *, int *);
typedef int (*PortEnumerationDetectByNumberFunc)(int);

#ifdef __cplusplus
}
#endif

#endif
