# The steps of the package test (register.cmake), run with cmake -P:
#   MODE=build  installs BUILD_DIR into WORK_DIR/prefix and builds the programs of
#               CONSUMER_DIR against it in WORK_DIR/build, both fresh;
#   MODE=run    runs PROGRAM (through EMULATOR) on SCRIPT and compares its standard output
#               with EXPECTED, event lines separated by "|".

function(run_step what)
    execute_process(COMMAND ${ARGN} RESULT_VARIABLE status OUTPUT_VARIABLE out
                    ERROR_VARIABLE out)
    if(NOT status EQUAL 0)
        message(FATAL_ERROR "${what} failed (${status}):\n${out}")
    endif()
endfunction()

if(MODE STREQUAL "build")
    file(REMOVE_RECURSE ${WORK_DIR})
    run_step("installing the package"
             ${CMAKE_COMMAND} --install ${BUILD_DIR} --prefix ${WORK_DIR}/prefix)
    set(launcher "")
    if(LAUNCHER)
        set(launcher -DCMAKE_CXX_COMPILER_LAUNCHER=${LAUNCHER})
    endif()
    run_step("configuring the programs against the package"
             ${CMAKE_COMMAND} -S ${CONSUMER_DIR} -B ${WORK_DIR}/build
             -DCMAKE_TOOLCHAIN_FILE=${TOOLCHAIN_FILE} -DCMAKE_PREFIX_PATH=${WORK_DIR}/prefix
             -DCMAKE_BUILD_TYPE=${BUILD_TYPE} ${launcher})
    run_step("building the programs" ${CMAKE_COMMAND} --build ${WORK_DIR}/build --parallel 2)
elseif(MODE STREQUAL "run")
    file(REMOVE_RECURSE ${OUT_DIR})
    file(MAKE_DIRECTORY ${OUT_DIR})
    execute_process(COMMAND ${EMULATOR} ${PROGRAM} --script ${SCRIPT} --out ${OUT_DIR}
                    RESULT_VARIABLE status OUTPUT_VARIABLE out ERROR_VARIABLE err
                    TIMEOUT 120)
    string(REPLACE "\r" "" out "${out}")
    string(REGEX REPLACE "\n+$" "" out "${out}")
    string(REPLACE "\n" "|" actual "${out}")
    if(NOT status EQUAL 0 OR NOT actual STREQUAL EXPECTED)
        string(REPLACE "|" "\n  " expected_lines "${EXPECTED}")
        string(REPLACE "|" "\n  " actual_lines "${actual}")
        message(FATAL_ERROR "${PROGRAM} --script ${SCRIPT}: exit status ${status}\n"
                            "expected:\n  ${expected_lines}\nstandard output:\n  ${actual_lines}\n"
                            "standard error:\n${err}")
    endif()
else()
    message(FATAL_ERROR "MODE must be build or run, not '${MODE}'")
endif()
