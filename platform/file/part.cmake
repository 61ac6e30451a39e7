# File helpers: whole writes, atomic replacement, opens that never block or
# follow a planted link, 64-bit whole and ranged reads.
list(APPEND VRDN_PLATFORM_SOURCES
    ${CMAKE_CURRENT_LIST_DIR}/FileOpen.cpp
    ${CMAKE_CURRENT_LIST_DIR}/FileRead.cpp
    ${CMAKE_CURRENT_LIST_DIR}/FileWrite.cpp
)
