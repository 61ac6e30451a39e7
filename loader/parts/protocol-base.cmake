# The loader interface, the boot-ROM loader and the loader registry.
list(APPEND KESTRANT_SOURCES
    ${CMAKE_CURRENT_LIST_DIR}/../src/BootROM.cpp
    ${CMAKE_CURRENT_LIST_DIR}/../src/BootRomProtocol.cpp
    ${CMAKE_CURRENT_LIST_DIR}/../src/FlashFastboot.cpp
    ${CMAKE_CURRENT_LIST_DIR}/../src/LibraryLog.cpp
    ${CMAKE_CURRENT_LIST_DIR}/../src/LoaderBase.cpp
    ${CMAKE_CURRENT_LIST_DIR}/../src/LoaderException.cpp
    ${CMAKE_CURRENT_LIST_DIR}/../src/LoaderManager.cpp
    ${CMAKE_CURRENT_LIST_DIR}/../src/RomPause.cpp
    ${CMAKE_CURRENT_LIST_DIR}/../src/VrdnKestrant.cpp
)
