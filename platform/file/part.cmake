# File helpers: whole writes, atomic replacement, 64-bit whole and ranged reads.
list(APPEND VRDN_PLATFORM_SOURCES
    ${CMAKE_CURRENT_LIST_DIR}/FileRead.cpp
    ${CMAKE_CURRENT_LIST_DIR}/FileWrite.cpp
)
