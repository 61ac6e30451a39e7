# The boot ROM's side of both versions of the boot-ROM download.
list(APPEND PHONESIM_SOURCES
    ${CMAKE_CURRENT_LIST_DIR}/BootRomMemory.cpp
    ${CMAKE_CURRENT_LIST_DIR}/BootRomV1Phone.cpp
    ${CMAKE_CURRENT_LIST_DIR}/BootRomV2Phone.cpp
)
