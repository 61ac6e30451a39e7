# The flashing job: the FlashDevice facade over its worker's shared state
# (runner, reporter, boot-ROM stage) and the partition stage.
list(APPEND KESTRANT_SOURCES
    ${CMAKE_CURRENT_LIST_DIR}/AutoResetEvent.cpp
    ${CMAKE_CURRENT_LIST_DIR}/BootRomStage.cpp
    ${CMAKE_CURRENT_LIST_DIR}/FlashDevice.cpp
    ${CMAKE_CURRENT_LIST_DIR}/FlashJobState.cpp
    ${CMAKE_CURRENT_LIST_DIR}/JobLoader.cpp
    ${CMAKE_CURRENT_LIST_DIR}/JobReporter.cpp
    ${CMAKE_CURRENT_LIST_DIR}/JobRunner.cpp
    ${CMAKE_CURRENT_LIST_DIR}/PartitionStage.cpp
)
