# Results, traces and the per-run log file, library-wide settings, byte
# helpers, image file reads and the chunked block transfers.
list(APPEND SORVIND_DOWNLOAD_SOURCES
    ${CMAKE_CURRENT_LIST_DIR}/BlockTransfer.cpp
    ${CMAKE_CURRENT_LIST_DIR}/ByteHelpers.cpp
    ${CMAKE_CURRENT_LIST_DIR}/DownloadSettings.cpp
    ${CMAKE_CURRENT_LIST_DIR}/ImageFile.cpp
    ${CMAKE_CURRENT_LIST_DIR}/ToolResults.cpp
    ${CMAKE_CURRENT_LIST_DIR}/UpdaterTrace.cpp
)
