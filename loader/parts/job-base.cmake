# The flashing job, the image set and the application services.
list(APPEND KESTRANT_SOURCES
    ${CMAKE_CURRENT_LIST_DIR}/../src/AppInfo.cpp
    ${CMAKE_CURRENT_LIST_DIR}/../src/AutoResetEvent.cpp
    ${CMAKE_CURRENT_LIST_DIR}/../src/FlashDevice.cpp
    ${CMAKE_CURRENT_LIST_DIR}/../src/ImageInfo.cpp
    ${CMAKE_CURRENT_LIST_DIR}/../src/ImagePath.cpp
    ${CMAKE_CURRENT_LIST_DIR}/../src/JobLoader.cpp
    ${CMAKE_CURRENT_LIST_DIR}/../src/JobState.cpp
    ${CMAKE_CURRENT_LIST_DIR}/../src/ProfileWriter.cpp
    ${CMAKE_CURRENT_LIST_DIR}/../src/UserNotifier.cpp
)
