# The flash loader's side of the flash-loader message protocol.
list(APPEND PHONESIM_SOURCES
    ${CMAKE_CURRENT_LIST_DIR}/FlashLoaderFrame.cpp
    ${CMAKE_CURRENT_LIST_DIR}/FlashLoaderFrameReader.cpp
    ${CMAKE_CURRENT_LIST_DIR}/FlashLoaderIdTable.cpp
    ${CMAKE_CURRENT_LIST_DIR}/FlashLoaderMemory.cpp
    ${CMAKE_CURRENT_LIST_DIR}/FlashLoaderPhone.cpp
    ${CMAKE_CURRENT_LIST_DIR}/FlashLoaderPhoneData.cpp
    ${CMAKE_CURRENT_LIST_DIR}/FlashLoaderPhoneImage.cpp
    ${CMAKE_CURRENT_LIST_DIR}/FlashLoaderSum.cpp
)

# phonesim-flashloader: a phone running the flash loader on a COM entry, for manual runs.
vrdn_add_program(phonesim_flashloader OUTPUT_NAME phonesim-flashloader SOURCES ${CMAKE_CURRENT_LIST_DIR}/main.cpp)
target_link_libraries(phonesim_flashloader PRIVATE vrdn_phonesim)
