# Runs a program on one scenario script and compares its event lines with the expected ones.
#   cmake -DPROGRAM=<exe> -DSCRIPT=<file> -DEXPECTED=<file> -DOUT=<dir> [-DEMULATOR=<runner>]
#         [-DOPTIONS=<the program's further options>] [-DDPI=<dpi>] -P run_scenario.cmake
# With DPI, the script's window points (wmove, wclick), written at 96 DPI, are scaled by DPI / 96
# (rounded half up, as MulDiv rounds) into a copy the program runs: its window and everything in
# it grows by as much, so the points find the same parts.
file(REMOVE_RECURSE "${OUT}")
file(MAKE_DIRECTORY "${OUT}")
if(DPI AND NOT DPI EQUAL 96)
    file(STRINGS "${SCRIPT}" lines)
    set(scaled "")
    foreach(line IN LISTS lines)
        if(line MATCHES "^(wmove|wclick) ([0-9]+) ([0-9]+)$")
            math(EXPR x "(${CMAKE_MATCH_2} * ${DPI} + 48) / 96")
            math(EXPR y "(${CMAKE_MATCH_3} * ${DPI} + 48) / 96")
            set(line "${CMAKE_MATCH_1} ${x} ${y}")
        endif()
        string(APPEND scaled "${line}\n")
    endforeach()
    set(SCRIPT "${OUT}/scaled.script")
    file(WRITE "${SCRIPT}" "${scaled}")
endif()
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
