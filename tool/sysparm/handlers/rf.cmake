# RF keyword handlers: identity, class marks and feature switches, RF
# sequencing and synthesizer tables, calibration and conversion tables,
# transmit power, profile and adjustment tables, and GPIO timing tables.
set(RF_HANDLERS_DIR ${CMAKE_CURRENT_LIST_DIR})
target_sources(vrdn_sysparm PRIVATE
    ${RF_HANDLERS_DIR}/AnswerWriter.cpp
    ${RF_HANDLERS_DIR}/BandClassHandlers.cpp
    ${RF_HANDLERS_DIR}/CalibrationTableHandlers.cpp
    ${RF_HANDLERS_DIR}/ChannelSlots.cpp
    ${RF_HANDLERS_DIR}/ClassMarkHandlers.cpp
    ${RF_HANDLERS_DIR}/CommandListHandlers.cpp
    ${RF_HANDLERS_DIR}/ConversionTableHandlers.cpp
    ${RF_HANDLERS_DIR}/FilterTableHandlers.cpp
    ${RF_HANDLERS_DIR}/GpioTimingHandlers.cpp
    ${RF_HANDLERS_DIR}/HandlerCall.cpp
    ${RF_HANDLERS_DIR}/IdentityHandlers.cpp
    ${RF_HANDLERS_DIR}/SequencingHandlers.cpp
    ${RF_HANDLERS_DIR}/SynthesizerHandlers.cpp
    ${RF_HANDLERS_DIR}/TxPowerAdjustHandler.cpp
    ${RF_HANDLERS_DIR}/TxPowerHandlers.cpp
    ${RF_HANDLERS_DIR}/TxProfileHandlers.cpp
)
target_include_directories(vrdn_sysparm PUBLIC ${RF_HANDLERS_DIR})

# Tests: unit tests of the channel slots and run lists, and whole compiles,
# print-backs, gets and sets through libsorvind.so.
vrdn_add_tests(sysparm_rf_unit_tests
    SOURCES
        ${RF_HANDLERS_DIR}/tests/rf/ChannelSlotsTest.cpp
        ${RF_HANDLERS_DIR}/tests/rf/ConditionalRowsIsolationTest.cpp
    LIBS vrdn_sysparm)

vrdn_add_tests(sorvind_sysparm_rf_tests
    SOURCES
        ${CMAKE_CURRENT_LIST_DIR}/../tests/CompileSession.cpp
        ${CMAKE_CURRENT_LIST_DIR}/../tests/RoundTripExceptions.cpp
        ${RF_HANDLERS_DIR}/tests/rf/RfSession.cpp
        ${RF_HANDLERS_DIR}/tests/rf/IdentityKeywordsTest.cpp
        ${RF_HANDLERS_DIR}/tests/rf/SequencingKeywordsTest.cpp
        ${RF_HANDLERS_DIR}/tests/rf/TableKeywordsTest.cpp
        ${RF_HANDLERS_DIR}/tests/rf/TxPowerKeywordsTest.cpp
        ${RF_HANDLERS_DIR}/tests/rf/GpioTimingKeywordsTest.cpp
        ${RF_HANDLERS_DIR}/tests/rf/RfAccessTest.cpp
        ${RF_HANDLERS_DIR}/tests/rf/RfSampleTest.cpp
    LIBS sorvind)
if(TARGET sorvind_sysparm_rf_tests)
    target_include_directories(sorvind_sysparm_rf_tests PRIVATE ${CMAKE_CURRENT_LIST_DIR}/../tests)
    target_compile_definitions(sorvind_sysparm_rf_tests PRIVATE
        SYSPARM_FIXTURES_DIR="${CMAKE_CURRENT_LIST_DIR}/../tests/fixtures"
        RF_FIXTURES_DIR="${RF_HANDLERS_DIR}/tests/rf/fixtures")
endif()
