# What both halves of the library use inside: log lines and pauses.
list(APPEND KESTRANT_SOURCES
    ${CMAKE_CURRENT_LIST_DIR}/LibraryLog.cpp
    ${CMAKE_CURRENT_LIST_DIR}/ProtocolLog.cpp
)
