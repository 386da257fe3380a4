# The package a Windows program is built on. `cmake --install build-windows --prefix DIR` gives
#
#   DIR/include/kivo/                  the components' headers (KivoToolbar.h, ...), which
#                                      include each other by plain name, and beside them
#                                      vcl/, winutil/ and host/
#   DIR/lib/libkivo_*.a                components, components_lists, vcl, winutil, host
#   DIR/lib/cmake/KivoComponents/      the package file, its version file, the exported targets
#                                      and kivo_embed_resource (cmake/EmbedResource.cmake)
#   DIR/share/kivo/                    the programs' application manifest and its resource
#                                      script (platform/host/manifest)
#
# so that a program says find_package(KivoComponents) and links Kivo::components (or
# Kivo::components_lists, the other flavour), with Kivo::host for the common command line, and
# adds KivoComponents_MANIFEST_RC to its sources for the manifest our own programs carry.
# Everything a target needs travels with it: the include folder, the flavour's switches, the
# Windows definitions and system libraries (Kivo::win32_headers) and C++20.
#
# Only the Windows build installs: the simulated desktop's libraries are for our own tests.
if(NOT KIVO_WINDOWS)
    return()
endif()

include(GNUInstallDirs)
include(CMakePackageConfigHelpers)

set(kivo_include_dir ${CMAKE_INSTALL_INCLUDEDIR}/kivo)
set(kivo_package_dir ${CMAKE_INSTALL_LIBDIR}/cmake/KivoComponents)
set(kivo_data_dir ${CMAKE_INSTALL_DATADIR}/kivo)
set(kivo_package_libraries winutil vcl host components components_lists)
set(kivo_package_targets win32_headers ${kivo_package_libraries})

# What the package installs, built with `--target package_libraries`.
add_custom_target(package_libraries)
add_dependencies(package_libraries ${kivo_package_libraries})

# Installed beside other libraries, "libvcl.a" or "libhost.a" would say nothing of where they
# come from.
foreach(target ${kivo_package_libraries})
    set_target_properties(${target} PROPERTIES OUTPUT_NAME kivo_${target})
endforeach()

install(TARGETS ${kivo_package_targets}
        EXPORT KivoComponentsTargets
        ARCHIVE DESTINATION ${CMAKE_INSTALL_LIBDIR}
        INCLUDES DESTINATION ${kivo_include_dir})
# `cmake --install --strip` leaves static libraries whole, as their symbols are what a program
# links by; their debug information goes all the same.
foreach(target ${kivo_package_libraries})
    set(archive "${CMAKE_INSTALL_LIBDIR}/$<TARGET_FILE_NAME:${target}>")
    install(CODE "if(CMAKE_INSTALL_DO_STRIP)
        execute_process(COMMAND \"${CMAKE_STRIP}\" --strip-debug
                                \"\$ENV{DESTDIR}\${CMAKE_INSTALL_PREFIX}/${archive}\"
                        COMMAND_ERROR_IS_FATAL ANY)
    endif()")
endforeach()
install(DIRECTORY ${PROJECT_SOURCE_DIR}/platform/winutil/include/
                  ${PROJECT_SOURCE_DIR}/platform/vcl/include/
                  ${PROJECT_SOURCE_DIR}/platform/host/include/
        DESTINATION ${kivo_include_dir}
        FILES_MATCHING PATTERN "*.h")
file(GLOB kivo_component_headers CONFIGURE_DEPENDS ${PROJECT_SOURCE_DIR}/components/*.h)
install(FILES ${kivo_component_headers} DESTINATION ${kivo_include_dir})

# The resource script names the manifest beside it, so the two stay together.
install(FILES ${PROJECT_SOURCE_DIR}/platform/host/manifest/kivo-program.rc
              ${PROJECT_SOURCE_DIR}/platform/host/manifest/kivo-program.manifest
        DESTINATION ${kivo_data_dir})
set(KIVO_MANIFEST_RC ${kivo_data_dir}/kivo-program.rc) # for the package file (PATH_VARS)

install(EXPORT KivoComponentsTargets
        NAMESPACE Kivo::
        DESTINATION ${kivo_package_dir})
configure_package_config_file(${CMAKE_CURRENT_LIST_DIR}/KivoComponentsConfig.cmake.in
                              ${CMAKE_BINARY_DIR}/package/KivoComponentsConfig.cmake
                              INSTALL_DESTINATION ${kivo_package_dir}
                              PATH_VARS KIVO_MANIFEST_RC)
# Nothing is promised between minor versions before 1.0.
write_basic_package_version_file(${CMAKE_BINARY_DIR}/package/KivoComponentsConfigVersion.cmake
                                 COMPATIBILITY SameMinorVersion)
install(FILES ${CMAKE_BINARY_DIR}/package/KivoComponentsConfig.cmake
              ${CMAKE_BINARY_DIR}/package/KivoComponentsConfigVersion.cmake
              ${CMAKE_CURRENT_LIST_DIR}/EmbedResource.cmake
        DESTINATION ${kivo_package_dir})
