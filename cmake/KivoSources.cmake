# kivo_sources(<var> <root> <folder>...)
#
# Collects the *.cpp files of each named folder under <root> into <var>. Every folder must
# exist and hold at least one source: a renamed or emptied folder stops the configuration
# instead of silently dropping part of a layer (and the tests that come with it).
function(kivo_sources var root)
    set(all "")
    foreach(folder ${ARGN})
        if(NOT IS_DIRECTORY ${root}/${folder})
            message(FATAL_ERROR "kivo_sources: ${root}/${folder} is not a folder")
        endif()
        file(GLOB found CONFIGURE_DEPENDS ${root}/${folder}/*.cpp)
        if(NOT found)
            message(FATAL_ERROR "kivo_sources: ${root}/${folder} holds no source")
        endif()
        list(APPEND all ${found})
    endforeach()
    set(${var} ${all} PARENT_SCOPE)
endfunction()
