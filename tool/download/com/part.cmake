# The COM port layer: port records over the platform's serial port.
list(APPEND SORVIND_DOWNLOAD_SOURCES
    ${CMAKE_CURRENT_LIST_DIR}/ComPort.cpp
    ${CMAKE_CURRENT_LIST_DIR}/SerialComPortIo.cpp
    ${CMAKE_CURRENT_LIST_DIR}/SpeedCodes.cpp
    ${CMAKE_CURRENT_LIST_DIR}/TimeoutUnits.cpp
    ${CMAKE_CURRENT_LIST_DIR}/WholeBufferLoops.cpp
)
