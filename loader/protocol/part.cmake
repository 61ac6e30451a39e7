# The loaders: the interface and its port, the boot ROM, the flash-loader
# messages, fastboot, and the loader registry.
list(APPEND KESTRANT_SOURCES
    ${CMAKE_CURRENT_LIST_DIR}/BootROM.cpp
    ${CMAKE_CURRENT_LIST_DIR}/ByteSum.cpp
    ${CMAKE_CURRENT_LIST_DIR}/BootRomProtocol.cpp
    ${CMAKE_CURRENT_LIST_DIR}/FlashFastboot.cpp
    ${CMAKE_CURRENT_LIST_DIR}/IncomingMessage.cpp
    ${CMAKE_CURRENT_LIST_DIR}/LoaderBase.cpp
    ${CMAKE_CURRENT_LIST_DIR}/LoaderException.cpp
    ${CMAKE_CURRENT_LIST_DIR}/LoaderManager.cpp
    ${CMAKE_CURRENT_LIST_DIR}/OutgoingMessage.cpp
    ${CMAKE_CURRENT_LIST_DIR}/RomPause.cpp
    ${CMAKE_CURRENT_LIST_DIR}/VrdnKestrant.cpp
    ${CMAKE_CURRENT_LIST_DIR}/VrdnKestrantDeviceData.cpp
    ${CMAKE_CURRENT_LIST_DIR}/VrdnKestrantErase.cpp
    ${CMAKE_CURRENT_LIST_DIR}/VrdnKestrantImage.cpp
    ${CMAKE_CURRENT_LIST_DIR}/VrdnKestrantRecords.cpp
    ${CMAKE_CURRENT_LIST_DIR}/VrdnKestrantSupport.cpp
)
list(APPEND KESTRANT_TEST_DIRS tests/flashloader)

# The layouts of files and frames come from the formats library (defined
# before this folder); the flash image file module is defined after it, so
# it is linked once the whole tree is read.
function(kestrant_link_formats)
    if(TARGET kestrant)
        target_link_libraries(kestrant PRIVATE vrdn_formats)
        if(TARGET vrdn_flashimage)
            target_link_libraries(kestrant PRIVATE vrdn_flashimage)
        endif()
    endif()
endfunction()
cmake_language(DEFER DIRECTORY ${CMAKE_SOURCE_DIR} CALL kestrant_link_formats)
list(APPEND KESTRANT_SOURCES
    ${CMAKE_CURRENT_LIST_DIR}/PieceSender.cpp
    ${CMAKE_CURRENT_LIST_DIR}/PortLink.cpp
)
