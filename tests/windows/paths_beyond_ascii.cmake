# A program on a script and an output folder whose names go beyond ASCII (Latin-1, Greek and
# CJK letters): the script is read, and the picture lands in the folder named, not in one whose
# name was read in another code page.
#   cmake -DPROGRAM=<exe> -DEMULATOR=<runner> -DWORK=<dir> -P paths_beyond_ascii.cmake
set(folder "${WORK}/café κείμενο 文字")
file(REMOVE_RECURSE "${WORK}")
file(MAKE_DIRECTORY "${folder}")
file(WRITE "${folder}/script.txt" "snap picture\n")
execute_process(
    COMMAND ${EMULATOR} "${PROGRAM}" --script "${folder}/script.txt" --out "${folder}/out"
    OUTPUT_VARIABLE out
    ERROR_VARIABLE err
    RESULT_VARIABLE status
    TIMEOUT 120)
if(NOT status EQUAL 0 OR NOT EXISTS "${folder}/out/picture.png")
    file(GLOB_RECURSE made RELATIVE "${WORK}" "${WORK}/*")
    list(JOIN made "\n" made)
    message(FATAL_ERROR "${PROGRAM}: exit status ${status}, no ${folder}/out/picture.png\n"
                        "--- made under ${WORK}\n${made}\n--- output\n${out}--- errors\n${err}")
endif()
