# Runs a program on one scenario script and compares its event lines with the expected ones.
#   cmake -DPROGRAM=<exe> -DSCRIPT=<file> -DEXPECTED=<file> -DOUT=<dir> [-DEMULATOR=<runner>]
#         [-DOPTIONS=<the program's further options>] -P run_scenario.cmake
file(REMOVE_RECURSE "${OUT}")
file(MAKE_DIRECTORY "${OUT}")
execute_process(
    COMMAND ${EMULATOR} "${PROGRAM}" --headless --script "${SCRIPT}" --out "${OUT}" ${OPTIONS}
    OUTPUT_VARIABLE out
    ERROR_VARIABLE err
    RESULT_VARIABLE status
    TIMEOUT 120)
string(REPLACE "\r\n" "\n" out "${out}")
file(READ "${EXPECTED}" expected)
if(NOT status EQUAL 0 OR NOT out STREQUAL expected)
    message(FATAL_ERROR "${PROGRAM} on ${SCRIPT}: exit status ${status}\n"
                        "--- expected (${EXPECTED})\n${expected}--- got\n${out}--- errors\n${err}")
endif()
