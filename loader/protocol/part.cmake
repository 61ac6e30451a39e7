# The loaders: the interface and its port, the boot ROM, the flash-loader
# messages, fastboot, and the loader registry.
list(APPEND KESTRANT_SOURCES
    ${CMAKE_CURRENT_LIST_DIR}/BootROM.cpp
    ${CMAKE_CURRENT_LIST_DIR}/BufferSectors.cpp
    ${CMAKE_CURRENT_LIST_DIR}/ByteSum.cpp
    ${CMAKE_CURRENT_LIST_DIR}/DeviceRecords.cpp
    ${CMAKE_CURRENT_LIST_DIR}/EraseReadBack.cpp
    ${CMAKE_CURRENT_LIST_DIR}/BootRomProtocol.cpp
    ${CMAKE_CURRENT_LIST_DIR}/FastbootProtocol.cpp
    ${CMAKE_CURRENT_LIST_DIR}/FileSectors.cpp
    ${CMAKE_CURRENT_LIST_DIR}/FlashFastboot.cpp
    ${CMAKE_CURRENT_LIST_DIR}/ImageDownload.cpp
    ${CMAKE_CURRENT_LIST_DIR}/IncomingMessage.cpp
    ${CMAKE_CURRENT_LIST_DIR}/LoaderBase.cpp
    ${CMAKE_CURRENT_LIST_DIR}/LoaderException.cpp
    ${CMAKE_CURRENT_LIST_DIR}/LoaderManager.cpp
    ${CMAKE_CURRENT_LIST_DIR}/MessageSession.cpp
    ${CMAKE_CURRENT_LIST_DIR}/NucleusRecords.cpp
    ${CMAKE_CURRENT_LIST_DIR}/OutgoingMessage.cpp
    ${CMAKE_CURRENT_LIST_DIR}/PieceSender.cpp
    ${CMAKE_CURRENT_LIST_DIR}/PortLink.cpp
    ${CMAKE_CURRENT_LIST_DIR}/RomPause.cpp
    ${CMAKE_CURRENT_LIST_DIR}/SectorLoop.cpp
    ${CMAKE_CURRENT_LIST_DIR}/SparseRunSectors.cpp
    ${CMAKE_CURRENT_LIST_DIR}/SparseRuns.cpp
    ${CMAKE_CURRENT_LIST_DIR}/VrdnKestrant.cpp
    ${CMAKE_CURRENT_LIST_DIR}/VrdnKestrantDeviceData.cpp
    ${CMAKE_CURRENT_LIST_DIR}/VrdnKestrantErase.cpp
    ${CMAKE_CURRENT_LIST_DIR}/VrdnKestrantImage.cpp
    ${CMAKE_CURRENT_LIST_DIR}/VrdnKestrantRecords.cpp
    ${CMAKE_CURRENT_LIST_DIR}/VrdnKestrantSupport.cpp
    ${CMAKE_CURRENT_LIST_DIR}/ZeroSectors.cpp
)
list(APPEND KESTRANT_TEST_DIRS tests/flashloader tests/link)
