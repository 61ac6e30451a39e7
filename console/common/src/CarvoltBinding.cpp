/*
 * Loads Carvolt by name from the program's own tree and calls its PortEnumeration once; a nonzero
 * return gives Found with the port number, and zero gives NoPort.
 */
#include "console/CarvoltBinding.h"

#include "vrdn/platform/dynlib.h"

namespace vrdn::console {

namespace {
using PortEnumerationFunction = int (*)(int *);
} // namespace

CarvoltAnswer FindPhonePort() {
    CarvoltAnswer answer;
    const auto library = platform::DynamicLibrary::OpenOwn("carvolt.dll");
    if (!library) {
        // status keeps its default, LibraryMissing.
        return answer;
    }
    const auto enumerate = reinterpret_cast<PortEnumerationFunction>(library->Symbol("PortEnumeration"));
    if (enumerate == nullptr) {
        answer.status = CarvoltAnswer::Status::FunctionMissing;
        return answer;
    }
    int port = 0;
    if (enumerate(&port) != 0) {
        answer.status = CarvoltAnswer::Status::Found;
        answer.port = port;
    } else {
        answer.status = CarvoltAnswer::Status::NoPort;
    }
    return answer;
}

} // namespace vrdn::console
