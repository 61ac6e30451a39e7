#pragma once

#define KESTRANT_API __attribute__((visibility("default")))
// Members of an exported class that only the library itself calls.
#define KESTRANT_INTERNAL __attribute__((visibility("hidden")))
