# The partition stage of FlashDevice and the image preparation at "Start":
# backups, erase, restore, commands, Android and RPMB images, read-back, the
# variants file, gpt.bin and sparse ramdisk images made raw.
list(APPEND KESTRANT_SOURCES
    ${CMAKE_CURRENT_LIST_DIR}/../src/BackupNames.cpp
    ${CMAKE_CURRENT_LIST_DIR}/../src/GptTable.cpp
    ${CMAKE_CURRENT_LIST_DIR}/../src/ImagePreparation.cpp
    ${CMAKE_CURRENT_LIST_DIR}/../src/LibraryCaptions.cpp
    ${CMAKE_CURRENT_LIST_DIR}/../src/PartitionStage.cpp
    ${CMAKE_CURRENT_LIST_DIR}/../src/SparseConversion.cpp
    ${CMAKE_CURRENT_LIST_DIR}/../src/VariantsLine.cpp
)
list(APPEND KESTRANT_TEST_DIRS tests/partition)
