# cmake -DNM=nm -DLIBRARY=libnimrel.so -DEXPORTS=nimrel.exports -P CheckExports.cmake
# The defined dynamic symbols are exactly the names of the exports list.
execute_process(COMMAND ${NM} -D --defined-only --format=just-symbols ${LIBRARY}
    OUTPUT_VARIABLE listing RESULT_VARIABLE status)
if(NOT status EQUAL 0)
    message(FATAL_ERROR "nm failed on ${LIBRARY}")
endif()
string(REGEX MATCHALL "[^\n]+" found "${listing}")
file(STRINGS ${EXPORTS} rows REGEX "^[A-Za-z_]")
list(TRANSFORM rows REPLACE "[ \t].*$" "")
list(SORT found)
list(SORT rows)
if(NOT found STREQUAL rows)
    message(FATAL_ERROR "exports are '${found}', the list says '${rows}'")
endif()
