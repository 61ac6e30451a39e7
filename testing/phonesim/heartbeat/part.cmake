# A phone that greets with heartbeat bytes and answers one mode byte, and
# what phones that talk first share: reading the host's line settings and a
# greeting sent once the host has set its line up.
list(APPEND PHONESIM_SOURCES
    ${CMAKE_CURRENT_LIST_DIR}/HostLine.cpp
    ${CMAKE_CURRENT_LIST_DIR}/GreetingThread.cpp
    ${CMAKE_CURRENT_LIST_DIR}/HeartbeatPhone.cpp
)
# The library is made after every part is read; the folder is spelled out now,
# since a deferred call sees the list directory of its end.
cmake_language(EVAL CODE
    "cmake_language(DEFER CALL target_include_directories vrdn_phonesim PUBLIC [[${CMAKE_CURRENT_LIST_DIR}/include]])")

# phonesim-heartbeat: the mode-setting program's phone on a COM entry, for
# manual runs.
vrdn_add_program(phonesim_heartbeat OUTPUT_NAME phonesim-heartbeat SOURCES ${CMAKE_CURRENT_LIST_DIR}/main.cpp)
target_link_libraries(phonesim_heartbeat PRIVATE vrdn_phonesim)
