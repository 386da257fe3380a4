# The programs' scenario scripts, run the same way on the simulated desktop and on Windows:
# <program>/<name>.script and the event lines it must print, <name>.lines. Each runs in two
# looks, classic and themed (without composition), as the Windows build's tests run in two Wine
# prefixes: scripts/test-windows.sh runs the tests labelled "themed-prefix" after turning the
# prefix's visual style on. Where a look or a side legitimately prints other lines, a file says
# what: <name>.themed.lines for the themed look (its caption places the menu otherwise),
# <name>.windows.lines for the Windows build, <name>.themed.windows.lines where both differ.
#
#   kivo_scenario_tests(<test name prefix>)
#
# The classic tests are named <prefix>.<program>.<name>, the themed <prefix>.themed.<program>.<name>.
function(kivo_scenario_tests prefix)
    set(root ${PROJECT_SOURCE_DIR}/tests/scenarios)
    foreach(program ${KIVO_PROGRAMS})
        file(GLOB scripts CONFIGURE_DEPENDS ${root}/${program}/*.script)
        if(NOT scripts)
            message(FATAL_ERROR "tests/scenarios/${program} holds no *.script")
        endif()
        foreach(script ${scripts})
            get_filename_component(name ${script} NAME_WE)
            foreach(look classic themed)
                # The most particular expected lines there are, first to last.
                set(variants ${name}.lines)
                if(look STREQUAL "themed")
                    set(variants ${name}.themed.lines ${name}.lines)
                endif()
                if(KIVO_WINDOWS)
                    list(TRANSFORM variants REPLACE "[.]lines$" ".windows.lines"
                         OUTPUT_VARIABLE windows_variants)
                    set(variants ${windows_variants} ${variants})
                endif()
                foreach(variant ${variants})
                    if(EXISTS ${root}/${program}/${variant})
                        set(expected ${root}/${program}/${variant})
                        break()
                    endif()
                endforeach()
                if(KIVO_WINDOWS)
                    set(options "")
                elseif(look STREQUAL "classic")
                    set(options "--composition;off;--themes;off")
                else()
                    set(options "--composition;off;--themes;on")
                endif()
                if(look STREQUAL "classic")
                    set(test ${prefix}.${program}.${name})
                else()
                    set(test ${prefix}.themed.${program}.${name})
                endif()
                add_test(NAME ${test}
                         COMMAND ${CMAKE_COMMAND} -DPROGRAM=$<TARGET_FILE:${program}>
                                 -DSCRIPT=${script} -DEXPECTED=${expected}
                                 -DOUT=${CMAKE_CURRENT_BINARY_DIR}/scenarios/${look}/${program}/${name}
                                 "-DEMULATOR=${CMAKE_CROSSCOMPILING_EMULATOR}"
                                 "-DOPTIONS=${options}"
                                 -P ${root}/run_scenario.cmake)
                # Real input goes to whatever window is under the pointer: one program at a time.
                set_tests_properties(${test} PROPERTIES RESOURCE_LOCK desktop TIMEOUT 180)
                if(KIVO_WINDOWS AND look STREQUAL "themed")
                    set_tests_properties(${test} PROPERTIES LABELS themed-prefix)
                endif()
            endforeach()
        endforeach()
    endforeach()
endfunction()
