# The DSP patch parser: patch files into the 49440-byte patch image.
set(SYSPARM_DSP_DIR ${CMAKE_CURRENT_LIST_DIR})
target_sources(vrdn_sysparm PRIVATE
    ${SYSPARM_DSP_DIR}/DspLineReader.cpp
    ${SYSPARM_DSP_DIR}/DspPatchHalf.cpp
    ${SYSPARM_DSP_DIR}/DspPatchKeywords.cpp
    ${SYSPARM_DSP_DIR}/DspPatchParser.cpp
    ${SYSPARM_DSP_DIR}/DspReport.cpp
)
target_include_directories(vrdn_sysparm PUBLIC ${SYSPARM_DSP_DIR})

vrdn_add_tests(sysparm_dsp_tests
    SOURCES ${SYSPARM_DSP_DIR}/tests/DspPatchTest.cpp
    LIBS sorvind)
if(TARGET sysparm_dsp_tests)
    target_include_directories(sysparm_dsp_tests PRIVATE ${SYSPARM_DSP_DIR}/../tests)
endif()
