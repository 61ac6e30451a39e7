# The phone's side of fastboot.
list(APPEND PHONESIM_SOURCES
    ${CMAKE_CURRENT_LIST_DIR}/FastbootPhone.cpp
)

# phonesim-fastboot: a phone running fastboot on a COM entry, for manual runs.
vrdn_add_program(phonesim_fastboot OUTPUT_NAME phonesim-fastboot SOURCES ${CMAKE_CURRENT_LIST_DIR}/main.cpp)
target_link_libraries(phonesim_fastboot PRIVATE vrdn_phonesim)
