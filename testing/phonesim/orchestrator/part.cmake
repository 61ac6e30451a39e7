# Whole phones for the flashing station: boot ROM, re-plug, flash loader or
# U-boot and fastboot, on paced pty lines, with failures and pulls on demand.
list(APPEND PHONESIM_SOURCES
    ${CMAKE_CURRENT_LIST_DIR}/OrchestratorFaults.cpp
    ${CMAKE_CURRENT_LIST_DIR}/OrchestratorFlashLoaderSide.cpp
    ${CMAKE_CURRENT_LIST_DIR}/OrchestratorPhone.cpp
    ${CMAKE_CURRENT_LIST_DIR}/OrchestratorPortLock.cpp
    ${CMAKE_CURRENT_LIST_DIR}/OrchestratorProgram.cpp
)

# phonesim-station: the station's phones in another process (the demo).
vrdn_add_program(phonesim_station OUTPUT_NAME phonesim-station SOURCES ${CMAKE_CURRENT_LIST_DIR}/main.cpp)
target_link_libraries(phonesim_station PRIVATE vrdn_phonesim)
