#pragma once

struct VersionOrder {
    // How a first version compares with a second.
    enum Order : int {
        Unknown = -1, // no version to compare (CompareWith only)
        Greater = 0,
        Equal = 1,
        Smaller = 2,
    };
};
