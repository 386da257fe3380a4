# The package as a Windows developer gets it: this build installed into a fresh prefix, the
# programs of tests/package configured against that prefix with find_package and built with the
# same toolchain, then each run under Wine on a script, its event lines checked.
set(kivo_package_dir ${CMAKE_CURRENT_LIST_DIR})
set(kivo_package_work ${CMAKE_CURRENT_BINARY_DIR}/package)
# The toolchain file as CMake found it: a relative path names a file of the build folder or,
# failing that, of the source tree.
get_filename_component(kivo_package_toolchain ${CMAKE_TOOLCHAIN_FILE} ABSOLUTE
                       BASE_DIR ${CMAKE_BINARY_DIR})
if(NOT EXISTS ${kivo_package_toolchain})
    get_filename_component(kivo_package_toolchain ${CMAKE_TOOLCHAIN_FILE} ABSOLUTE
                           BASE_DIR ${CMAKE_SOURCE_DIR})
endif()

add_test(NAME windows.package.install_and_build
         COMMAND ${CMAKE_COMMAND}
                 -DBUILD_DIR=${CMAKE_BINARY_DIR}
                 -DCONSUMER_DIR=${kivo_package_dir}
                 -DWORK_DIR=${kivo_package_work}
                 -DTOOLCHAIN_FILE=${kivo_package_toolchain}
                 -DBUILD_TYPE=${CMAKE_BUILD_TYPE}
                 -DLAUNCHER=${CMAKE_CXX_COMPILER_LAUNCHER}
                 -P ${kivo_package_dir}/package_test.cmake)
set_tests_properties(windows.package.install_and_build PROPERTIES
                     FIXTURES_SETUP kivo_package TIMEOUT 900)

# kivo_package_run(<program>): runs the program on clicks.txt; its standard output must be
# exactly <program>.lines, and its exit status 0.
function(kivo_package_run program)
    add_test(NAME windows.package.${program}
             COMMAND ${CMAKE_COMMAND} -DPROGRAM=${kivo_package_work}/build/${program}.exe
                     "-DEMULATOR=${CMAKE_CROSSCOMPILING_EMULATOR}"
                     -DSCRIPT=${kivo_package_dir}/clicks.txt
                     -DEXPECTED=${kivo_package_dir}/${program}.lines
                     -DOUT=${kivo_package_work}/out-${program}
                     -P ${PROJECT_SOURCE_DIR}/tests/scenarios/run_scenario.cmake)
    # Real input goes to whatever window is under the pointer: one program at a time.
    set_tests_properties(windows.package.${program} PROPERTIES
                         FIXTURES_REQUIRED kivo_package RESOURCE_LOCK desktop TIMEOUT 180)
endfunction()

kivo_package_run(toolbar_code)
# Its form resource also names a TLabel and the toolbar that none of its code refers to: both
# classes must still be in the program.
kivo_package_run(toolbar_form)
