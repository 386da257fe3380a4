# The package test's first step (register.cmake), run with cmake -P: installs BUILD_DIR into
# WORK_DIR/prefix and builds the programs of CONSUMER_DIR against it in WORK_DIR/build, both
# fresh. Running them is run_scenario.cmake's.

function(run_step what)
    execute_process(COMMAND ${ARGN} RESULT_VARIABLE status OUTPUT_VARIABLE out
                    ERROR_VARIABLE out)
    if(NOT status EQUAL 0)
        message(FATAL_ERROR "${what} failed (${status}):\n${out}")
    endif()
endfunction()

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

# Each program carries the application manifest of KivoComponents_MANIFEST_RC: the resource
# compiler stores the manifest's text as it is.
file(GLOB programs ${WORK_DIR}/build/*.exe)
if(NOT programs)
    message(FATAL_ERROR "no program was built in ${WORK_DIR}/build")
endif()
foreach(program ${programs})
    file(STRINGS ${program} identity REGEX "name=\"Kivo\\.Program\"" LIMIT_COUNT 1)
    if(NOT identity)
        message(FATAL_ERROR "${program} carries no application manifest")
    endif()
endforeach()
