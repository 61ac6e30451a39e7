# The serial download protocol: drivers, images, read-back, mode byte,
# speed change and the PC-card modem.
list(APPEND SORVIND_DOWNLOAD_SOURCES
    ${CMAKE_CURRENT_LIST_DIR}/DownloadPort.cpp
    ${CMAKE_CURRENT_LIST_DIR}/DriverDownload.cpp
    ${CMAKE_CURRENT_LIST_DIR}/ImageDownloads.cpp
    ${CMAKE_CURRENT_LIST_DIR}/NextMode.cpp
    ${CMAKE_CURRENT_LIST_DIR}/PcCardMode.cpp
    ${CMAKE_CURRENT_LIST_DIR}/SerialCapture.cpp
    ${CMAKE_CURRENT_LIST_DIR}/SerialImageSender.cpp
    ${CMAKE_CURRENT_LIST_DIR}/SpeedNegotiation.cpp
)
