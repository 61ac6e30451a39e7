# Base of the simulated phone: transports, journal, scenarios, responders.
list(APPEND PHONESIM_SOURCES
    ${CMAKE_CURRENT_LIST_DIR}/ComEntry.cpp
    ${CMAKE_CURRENT_LIST_DIR}/Journal.cpp
    ${CMAKE_CURRENT_LIST_DIR}/PtyTransport.cpp
    ${CMAKE_CURRENT_LIST_DIR}/FakeUsbPhone.cpp
    ${CMAKE_CURRENT_LIST_DIR}/Scenario.cpp
    ${CMAKE_CURRENT_LIST_DIR}/ScriptResponder.cpp
    ${CMAKE_CURRENT_LIST_DIR}/ProgramModeResponder.cpp
    ${CMAKE_CURRENT_LIST_DIR}/ProgramArguments.cpp
    ${CMAKE_CURRENT_LIST_DIR}/ProgramSupport.cpp
)
