# The programs' scenario scripts, run the same way on the simulated desktop and on Windows:
# <program>/<name>.script and the event lines it must print, <name>.lines. Each runs in two
# looks, classic and themed (without composition), as the Windows build's tests run in two Wine
# prefixes: scripts/test-windows.sh runs the tests labelled "themed-prefix" after turning the
# prefix's visual style on. Where a look or a side legitimately prints other lines, a file says
# what: <name>.themed.lines for the themed look (its caption places the menu otherwise),
# <name>.windows.lines for the Windows build, <name>.themed.windows.lines where both differ.
#
# Each also runs at 150 % in the classic look, its window points scaled (run_scenario.cmake): on
# the stand-in on a 1920 × 1200 screen at 144 DPI, on Windows in a third Wine prefix whose system
# DPI is 144 on a screen of that size (the tests labelled "dpi-prefix"). Its lines are
# <name>.150.lines (<name>.150.windows.lines where the Windows build differs).
#
# On the stand-in each also runs in the flat frames of Windows 10 and 11, light and dark
# (windows10, windows10-dark, windows11, windows11-dark; Wine has none of them). Their lines are
# <name>.flat.lines, or <name>.lines where they are the same; <name>.windows11.lines where
# Windows 11 prints more (its snap layouts, offered while the mouse rests on a maximise button).
# Scripts named flat-*.script work the flat frames' own caption buttons and run in those four
# looks alone; scripts named rtl-*.script run the program mirrored (--rtl) in the classic,
# themed and 150 % looks.
#
#   kivo_scenario_tests(<test name prefix>)
#
# The classic tests are named <prefix>.<program>.<name>, the others <prefix>.<look>.<program>.<name>
# (<look> themed, 150, windows10, ...).
function(kivo_scenario_tests prefix)
    set(root ${PROJECT_SOURCE_DIR}/tests/scenarios)
    foreach(program ${KIVO_PROGRAMS})
        file(GLOB scripts CONFIGURE_DEPENDS ${root}/${program}/*.script)
        if(NOT scripts)
            message(FATAL_ERROR "tests/scenarios/${program} holds no *.script")
        endif()
        foreach(script ${scripts})
            get_filename_component(name ${script} NAME_WE)
            set(looks classic themed 150)
            if(NOT KIVO_WINDOWS)
                list(APPEND looks windows10 windows10-dark windows11 windows11-dark)
            endif()
            if(name MATCHES "^flat-")
                list(FILTER looks INCLUDE REGEX "^windows")
            endif()
            # Scripts named rtl-*.script run the program mirrored (--rtl), their points mirrored
            # within the window, in the three looks whose windows have the same size.
            if(name MATCHES "^rtl-")
                list(FILTER looks EXCLUDE REGEX "^windows")
            endif()
            foreach(look ${looks})
                # The most particular expected lines there are, first to last.
                set(variants ${name}.lines)
                if(look STREQUAL "themed")
                    set(variants ${name}.themed.lines ${name}.lines)
                elseif(look STREQUAL "150")
                    set(variants ${name}.150.lines)
                elseif(look MATCHES "^windows11")
                    set(variants ${name}.windows11.lines ${name}.flat.lines ${name}.lines)
                elseif(look MATCHES "^windows")
                    set(variants ${name}.flat.lines ${name}.lines)
                endif()
                if(KIVO_WINDOWS)
                    list(TRANSFORM variants REPLACE "[.]lines$" ".windows.lines"
                         OUTPUT_VARIABLE windows_variants)
                    set(variants ${windows_variants} ${variants})
                endif()
                set(expected "")
                foreach(variant ${variants})
                    if(EXISTS ${root}/${program}/${variant})
                        set(expected ${root}/${program}/${variant})
                        break()
                    endif()
                endforeach()
                if(NOT expected)
                    message(FATAL_ERROR "tests/scenarios/${program} has no ${variants}")
                endif()
                set(dpi 96)
                if(look STREQUAL "150")
                    set(dpi 144)
                endif()
                if(KIVO_WINDOWS)
                    set(options "")
                elseif(look STREQUAL "themed")
                    set(options "--composition;off;--themes;on")
                elseif(look MATCHES "^windows1([01])(-dark)?$")
                    set(options "--windows-version")
                    if(CMAKE_MATCH_1 STREQUAL "1")
                        list(APPEND options 10.0.22631)
                    else()
                        list(APPEND options 10.0)
                    endif()
                    if(CMAKE_MATCH_2)
                        list(APPEND options --app-mode dark)
                    endif()
                else()
                    set(options "--composition;off;--themes;off")
                    if(look STREQUAL "150")
                        list(APPEND options --screen 1920x1200 --dpi ${dpi})
                    endif()
                endif()
                if(name MATCHES "^rtl-")
                    list(APPEND options --rtl)
                endif()
                if(look STREQUAL "classic")
                    set(test ${prefix}.${program}.${name})
                else()
                    set(test ${prefix}.${look}.${program}.${name})
                endif()
                add_test(NAME ${test}
                         COMMAND ${CMAKE_COMMAND} -DPROGRAM=$<TARGET_FILE:${program}>
                                 -DSCRIPT=${script} -DEXPECTED=${expected}
                                 -DOUT=${CMAKE_CURRENT_BINARY_DIR}/scenarios/${look}/${program}/${name}
                                 "-DEMULATOR=${CMAKE_CROSSCOMPILING_EMULATOR}"
                                 "-DOPTIONS=${options}" -DDPI=${dpi}
                                 -P ${root}/run_scenario.cmake)
                # Real input goes to whatever window is under the pointer: one program at a time.
                set_tests_properties(${test} PROPERTIES RESOURCE_LOCK desktop TIMEOUT 180)
                if(KIVO_WINDOWS AND look STREQUAL "themed")
                    set_tests_properties(${test} PROPERTIES LABELS themed-prefix)
                elseif(KIVO_WINDOWS AND look STREQUAL "150")
                    set_tests_properties(${test} PROPERTIES LABELS dpi-prefix)
                endif()
            endforeach()
        endforeach()
    endforeach()
endfunction()
