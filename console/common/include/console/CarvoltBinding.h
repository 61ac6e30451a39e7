#pragma once
// Finding the phone's USB-to-serial COM port through Carvolt, loaded by name
// from the program's own tree only.

namespace vrdn::console {

struct CarvoltAnswer {
    enum class Status {
        LibraryMissing,  // "carvolt.dll" could not be loaded
        FunctionMissing, // it has no PortEnumeration
        NoPort,          // PortEnumeration found no phone
        Found,           // port holds the phone's COM number
    };
    Status status = Status::LibraryMissing;
    int port = 0;
};

// Loads the library, calls PortEnumeration once and frees the library.
CarvoltAnswer FindPhonePort();

} // namespace vrdn::console
