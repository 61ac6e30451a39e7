# Audio parameter, coefficient, equalizer, GPIO, key map and table-start
# handlers of the parameter compiler, with their tests.
set(SYSPARM_AUDIO_DIR ${CMAKE_CURRENT_LIST_DIR})
target_sources(vrdn_sysparm PRIVATE
    ${SYSPARM_AUDIO_DIR}/AudioAnswer.cpp
    ${SYSPARM_AUDIO_DIR}/AudioFieldTable.cpp
    ${SYSPARM_AUDIO_DIR}/AudioLineParser.cpp
    ${SYSPARM_AUDIO_DIR}/AudioParmHandler.cpp
    ${SYSPARM_AUDIO_DIR}/AudioPrinter.cpp
    ${SYSPARM_AUDIO_DIR}/CoefficientBlock.cpp
    ${SYSPARM_AUDIO_DIR}/DcEstimationHandlers.cpp
    ${SYSPARM_AUDIO_DIR}/EqualizerHandlers.cpp
    ${SYSPARM_AUDIO_DIR}/GpioKeymapHandlers.cpp
    ${SYSPARM_AUDIO_DIR}/LineValues.cpp
    ${SYSPARM_AUDIO_DIR}/TableStartHandler.cpp
)
target_include_directories(vrdn_sysparm PRIVATE ${SYSPARM_AUDIO_DIR})

vrdn_add_tests(sysparm_audio_tests
    SOURCES
        ${CMAKE_CURRENT_SOURCE_DIR}/tests/CompileSession.cpp
        ${SYSPARM_AUDIO_DIR}/tests/audio/AudioCompileTest.cpp
    LIBS sorvind)
if(TARGET sysparm_audio_tests)
    target_include_directories(sysparm_audio_tests PRIVATE ${CMAKE_CURRENT_SOURCE_DIR}/tests)
    target_compile_definitions(sysparm_audio_tests PRIVATE
        SYSPARM_FIXTURES_DIR="${CMAKE_CURRENT_SOURCE_DIR}/tests/fixtures"
        SYSPARM_AUDIO_FIXTURES_DIR="${SYSPARM_AUDIO_DIR}/tests/audio/fixtures")
endif()

vrdn_add_tests(sysparm_audio_unit_tests
    SOURCES ${SYSPARM_AUDIO_DIR}/tests/audio/AudioHandlerUnitTest.cpp
    LIBS vrdn_sysparm)
if(TARGET sysparm_audio_unit_tests)
    target_include_directories(sysparm_audio_unit_tests PRIVATE ${SYSPARM_AUDIO_DIR})
endif()
