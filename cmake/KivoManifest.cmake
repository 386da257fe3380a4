# kivo_add_manifest(<target>): gives a Windows program the application manifest every Kivo
# program carries (platform/host/manifest/kivo-program.manifest: common controls 6, the
# supported Windows releases, per-monitor DPI awareness, the UTF-8 code page). The resource
# script beside it makes the manifest resource 1 of type RT_MANIFEST, compiled by MinGW's windres
# as CMake's RC language (enabled by the top-level project on Windows). On the simulated desktop
# it does nothing: nothing there reads a manifest.
function(kivo_add_manifest target)
    if(NOT KIVO_WINDOWS)
        return()
    endif()
    set(dir ${CMAKE_CURRENT_FUNCTION_LIST_DIR}/../platform/host/manifest)
    cmake_path(NORMAL_PATH dir)
    target_sources(${target} PRIVATE ${dir}/kivo-program.rc)
    # The resource compiler's dependency scan follows #include, not the files a resource names.
    set_source_files_properties(${dir}/kivo-program.rc TARGET_DIRECTORY ${target}
                                PROPERTIES OBJECT_DEPENDS ${dir}/kivo-program.manifest)
endfunction()
