# The USB code set: downloads of plain, WinMobile, Nucleus and Android images
# and buffers; read-back, erase, reset, loop-backs, flash information, IMEI
# and the mode command.
list(APPEND SORVIND_DOWNLOAD_SOURCES
    ${CMAKE_CURRENT_LIST_DIR}/BufferBlockSink.cpp
    ${CMAKE_CURRENT_LIST_DIR}/BufferBlockSource.cpp
    ${CMAKE_CURRENT_LIST_DIR}/FileBlockSink.cpp
    ${CMAKE_CURRENT_LIST_DIR}/ImageBlockSource.cpp
    ${CMAKE_CURRENT_LIST_DIR}/ImageHeader.cpp
    ${CMAKE_CURRENT_LIST_DIR}/LoopRounds.cpp
    ${CMAKE_CURRENT_LIST_DIR}/PortOperationEnd.cpp
    ${CMAKE_CURRENT_LIST_DIR}/RecordGroupSource.cpp
    ${CMAKE_CURRENT_LIST_DIR}/RecordReaders.cpp
    ${CMAKE_CURRENT_LIST_DIR}/SectorFileSource.cpp
    ${CMAKE_CURRENT_LIST_DIR}/SingleGroupSource.cpp
    ${CMAKE_CURRENT_LIST_DIR}/TransferBuffer.cpp
    ${CMAKE_CURRENT_LIST_DIR}/UsbBlockDownload.cpp
    ${CMAKE_CURRENT_LIST_DIR}/UsbBlockUpload.cpp
    ${CMAKE_CURRENT_LIST_DIR}/UsbCapture.cpp
    ${CMAKE_CURRENT_LIST_DIR}/UsbCommands.cpp
    ${CMAKE_CURRENT_LIST_DIR}/UsbDownloadImage.cpp
    ${CMAKE_CURRENT_LIST_DIR}/UsbDownloadImageEx.cpp
    ${CMAKE_CURRENT_LIST_DIR}/UsbImei.cpp
    ${CMAKE_CURRENT_LIST_DIR}/UsbLink.cpp
    ${CMAKE_CURRENT_LIST_DIR}/UsbLoopback.cpp
    ${CMAKE_CURRENT_LIST_DIR}/UsbRawDownload.cpp
    ${CMAKE_CURRENT_LIST_DIR}/UsbRecordDownload.cpp
)
# The library target is made after every part is read; the folder is fixed now
# (a deferred call would read CMAKE_CURRENT_LIST_DIR only when it runs).
cmake_language(EVAL CODE
    "cmake_language(DEFER CALL target_include_directories sorvind_download PUBLIC [[${CMAKE_CURRENT_LIST_DIR}/include]])")
