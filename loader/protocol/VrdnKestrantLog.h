#pragma once
// Log lines of VrdnKestrant: "[Port%d]Kestrant->" and the source file name
// "Kestrant", as every line of the class carries them.

#include "ProtocolCallbacks.h"

#define KESTRANT_LOG(severity, ...) PROTOCOL_LOG(m_pCallbacks->log, severity, __VA_ARGS__)
