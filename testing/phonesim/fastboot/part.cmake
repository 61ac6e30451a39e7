# The phone's side of fastboot.
list(APPEND PHONESIM_SOURCES
    ${CMAKE_CURRENT_LIST_DIR}/FastbootPhone.cpp
)
