#pragma once
// Library-wide state shared by the loader classes.

class ILogger;

namespace kestrant {

// The logger given to the latest GetVrdnKestrant call (may be null).
ILogger *ManagerLogger();

} // namespace kestrant
