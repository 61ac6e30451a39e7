// A Nimrel that lacks one function (OMIT_<name>) or fails one call
// (FAIL_<name>); it loads any script as one "create" command.
#include "nimrel/nimrel_abi.h"

#define FAKE_API extern "C" __attribute__((visibility("default")))

namespace {
NimrelCommand gCommand;
}

#ifndef OMIT_AllocateMem
FAKE_API int AllocateMem(NimrelCommand **command) {
#ifdef FAIL_AllocateMem
    (void)command;
    return 0;
#else
    *command = &gCommand;
    return 1;
#endif
}
#endif
#ifndef OMIT_DeallocateMem
FAKE_API void DeallocateMem(NimrelCommand **command) { *command = nullptr; }
#endif
#ifndef OMIT_UnLoadUsbDownloadXML
FAKE_API void UnLoadUsbDownloadXML(void) {}
#endif
#ifndef OMIT_LoadUsbDownloadXML
FAKE_API int LoadUsbDownloadXML(const char *) { return 0; }
#endif
#ifndef OMIT_GetNumCommandDescriptor
FAKE_API int GetNumCommandDescriptor(void) { return 1; }
#endif
#ifndef OMIT_GetCommandDescriptor
FAKE_API int GetCommandDescriptor(NimrelCommand *command, int) {
#ifdef FAIL_GetCommandDescriptor
    (void)command;
    return 1;
#else
    command->name[0] = 'x';
    return 0;
#endif
}
#endif
