# The phone side of the application uploader's exchange (heartbeat, image
# request, speed change, the image swallowed and kept).
list(APPEND PHONESIM_SOURCES ${CMAKE_CURRENT_LIST_DIR}/UploaderPhone.cpp)
# The library is made after every part is read; the folder is spelled out now,
# since a deferred call sees the list directory of its end.
cmake_language(EVAL CODE
    "cmake_language(DEFER CALL target_include_directories vrdn_phonesim PUBLIC [[${CMAKE_CURRENT_LIST_DIR}/include]])")

# phonesim-uploader: an uploading phone on a COM entry, for manual runs.
vrdn_add_program(phonesim_uploader OUTPUT_NAME phonesim-uploader SOURCES ${CMAKE_CURRENT_LIST_DIR}/main.cpp)
target_link_libraries(phonesim_uploader PRIVATE vrdn_phonesim)
