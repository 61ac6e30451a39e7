/*
 * Builds the library's list owners over its shared port-manager lock and logger slot, and makes
 * one default instance that is never destroyed.
 */
#include "PortLibrary.h"

namespace halvex::detail {

PortLibrary::PortLibrary()
    : m_serialDevices(m_logger), m_mapping(m_portManagerLock, m_logger), m_gpib(m_portManagerLock, m_logger),
      m_registry(m_portManagerLock, m_logger, m_serialDevices, m_mapping) {}

PortLibrary &PortLibrary::Default() {
    static auto &library = *new PortLibrary;
    return library;
}

} // namespace halvex::detail
