# The flash-loader message protocol and fastboot operations of VrdnKestrant
# and FlashFastboot (src/VrdnKestrant.cpp and src/FlashFastboot.cpp are in the
# main list).
list(APPEND KESTRANT_SOURCES
    ${CMAKE_CURRENT_LIST_DIR}/../src/IncomingMessage.cpp
    ${CMAKE_CURRENT_LIST_DIR}/../src/OutgoingMessage.cpp
    ${CMAKE_CURRENT_LIST_DIR}/../src/VrdnKestrantDeviceData.cpp
    ${CMAKE_CURRENT_LIST_DIR}/../src/VrdnKestrantErase.cpp
    ${CMAKE_CURRENT_LIST_DIR}/../src/VrdnKestrantImage.cpp
    ${CMAKE_CURRENT_LIST_DIR}/../src/VrdnKestrantRecords.cpp
    ${CMAKE_CURRENT_LIST_DIR}/../src/VrdnKestrantSupport.cpp
)
list(APPEND KESTRANT_TEST_DIRS tests/flashloader)

# The flash image file module is defined after this folder; link it once the
# whole tree is read.
function(kestrant_link_flashimage)
    if(TARGET kestrant AND TARGET vrdn_flashimage)
        target_link_libraries(kestrant PRIVATE vrdn_flashimage)
    endif()
endfunction()
cmake_language(DEFER DIRECTORY ${CMAKE_SOURCE_DIR} CALL kestrant_link_flashimage)
