#pragma once
// Log lines of VrdnKestrant: "[Port%d]Kestrant->" and the source file name
// "Kestrant", as every line of the class carries them.

#include "LibraryLog.h"

#define KESTRANT_LOG(severity, ...)                                                                          \
    kestrant::LogTo(m_pLogger, kestrant::severity, "Kestrant", __LINE__,                                     \
                    kestrant::PortPrefix(GetPortNumber(), "Kestrant"), __VA_ARGS__)
