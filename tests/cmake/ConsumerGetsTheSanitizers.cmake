# Configures the consumer project with QZ_SANITIZE=ON and checks that its own executable is
# compiled and linked with the sanitizer flags: directory-scoped flags inside the subdirectory
# would leave it uninstrumented and unable to link against the instrumented library.
# cmake -DQZ_ROOT=<tree> -DWORK=<scratch folder> -P ConsumerGetsTheSanitizers.cmake
file(REMOVE_RECURSE "${WORK}")
execute_process(
    COMMAND "${CMAKE_COMMAND}" -S "${CMAKE_CURRENT_LIST_DIR}/consumer" -B "${WORK}" -G Ninja
            -DQZ_ROOT=${QZ_ROOT} -DQZ_SANITIZE=ON -DQZ_BUILD_TESTS=OFF -DQZ_BUILD_BENCH=OFF -DQZ_BUILD_APP=OFF
    RESULT_VARIABLE configured OUTPUT_QUIET ERROR_VARIABLE errors)
if(NOT configured EQUAL 0)
    message(FATAL_ERROR "the consumer project does not configure:\n${errors}")
endif()
file(READ "${WORK}/build.ninja" ninja)
string(REGEX MATCH "build qz_consumer:[^\n]*\n([ ]+[^\n]*\n)*" link "${ninja}")
string(REGEX MATCH "build CMakeFiles/qz_consumer.dir/main.cpp.o:[^\n]*\n([ ]+[^\n]*\n)*" compile "${ninja}")
foreach(what IN ITEMS link compile)
    if(NOT "${${what}}" MATCHES "-fsanitize=address,undefined")
        message(FATAL_ERROR "the consumer's ${what} step has no sanitizer flags:\n${${what}}")
    endif()
endforeach()
file(REMOVE_RECURSE "${WORK}")
