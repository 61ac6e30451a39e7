# The image set and its preparation at "Start" (variants file, gpt.bin,
# combined boot-ROM images, sparse ramdisk images made raw), backup names,
# and the application services (captions, ini access, folders, notifier).
set(KESTRANT_IMAGE_SOURCES
    ${CMAKE_CURRENT_LIST_DIR}/BackupNames.cpp
    ${CMAKE_CURRENT_LIST_DIR}/GptFile.cpp
    ${CMAKE_CURRENT_LIST_DIR}/ImageFolderPath.cpp
    ${CMAKE_CURRENT_LIST_DIR}/ImagePreparation.cpp
    ${CMAKE_CURRENT_LIST_DIR}/LibraryCaptions.cpp
    ${CMAKE_CURRENT_LIST_DIR}/SparseConversion.cpp
    ${CMAKE_CURRENT_LIST_DIR}/VariantsLine.cpp
)
list(APPEND KESTRANT_SOURCES ${KESTRANT_IMAGE_SOURCES}
    ${CMAKE_CURRENT_LIST_DIR}/AppInfo.cpp
    ${CMAKE_CURRENT_LIST_DIR}/ImageInfo.cpp
    ${CMAKE_CURRENT_LIST_DIR}/ImagePath.cpp
    ${CMAKE_CURRENT_LIST_DIR}/DefaultContext.cpp
    ${CMAKE_CURRENT_LIST_DIR}/NotifierSlot.cpp
    ${CMAKE_CURRENT_LIST_DIR}/ProfileWriter.cpp
)
list(APPEND KESTRANT_TEST_DIRS tests/partition)

