# The programs' scenario scripts, run the same way on the simulated desktop and on Windows:
# <program>/<name>.script and the event lines it must print, <name>.lines. Where the real
# system legitimately prints something else, <name>.windows.lines says what, for the Windows
# build. The stand-in runs them in the classic look, the look of the Wine prefix the Windows
# build's tests run in (scripts/wine-env.sh).
#
#   kivo_scenario_tests(<test name prefix>)
function(kivo_scenario_tests prefix)
    set(root ${PROJECT_SOURCE_DIR}/tests/scenarios)
    foreach(program ${KIVO_PROGRAMS})
        file(GLOB scripts CONFIGURE_DEPENDS ${root}/${program}/*.script)
        if(NOT scripts)
            message(FATAL_ERROR "tests/scenarios/${program} holds no *.script")
        endif()
        foreach(script ${scripts})
            get_filename_component(name ${script} NAME_WE)
            set(expected ${root}/${program}/${name}.lines)
            if(KIVO_WINDOWS AND EXISTS ${root}/${program}/${name}.windows.lines)
                set(expected ${root}/${program}/${name}.windows.lines)
            endif()
            set(options "--composition;off;--themes;off")
            if(KIVO_WINDOWS)
                set(options "")
            endif()
            set(test ${prefix}.${program}.${name})
            add_test(NAME ${test}
                     COMMAND ${CMAKE_COMMAND} -DPROGRAM=$<TARGET_FILE:${program}>
                             -DSCRIPT=${script} -DEXPECTED=${expected}
                             -DOUT=${CMAKE_CURRENT_BINARY_DIR}/scenarios/${program}/${name}
                             "-DEMULATOR=${CMAKE_CROSSCOMPILING_EMULATOR}"
                             "-DOPTIONS=${options}"
                             -P ${root}/run_scenario.cmake)
            # Real input goes to whatever window is under the pointer: one program at a time.
            set_tests_properties(${test} PROPERTIES RESOURCE_LOCK desktop TIMEOUT 180)
        endforeach()
    endforeach()
endfunction()
