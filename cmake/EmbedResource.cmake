# Embeds a text file (a program's form resource) into the program at build time, so the
# program reads no files at run time.
#
#   kivo_embed_resource(barshow FILE Main.kfm SYMBOL kMainFormResource)
#
# generates <build>/embedded/kMainFormResource.cpp defining
#   extern const std::string_view kMainFormResource;
# with the file's bytes, and kMainFormResource.h declaring it; the header's folder is added
# to the target's include path. Editing the file regenerates the source.
#
# Included in script mode (cmake -P) with INPUT, SYMBOL, OUTPUT_CPP and OUTPUT_H set, this
# same file does the generating.

if(CMAKE_SCRIPT_MODE_FILE)
    if(NOT SYMBOL MATCHES "^[A-Za-z_][A-Za-z0-9_]*$")
        message(FATAL_ERROR "kivo_embed_resource: '${SYMBOL}' is not a C++ identifier")
    endif()
    file(READ "${INPUT}" hex HEX)
    string(LENGTH "${hex}" hex_length)
    set(body "")
    set(offset 0)
    # 32 bytes (64 hex digits) a line.
    while(offset LESS hex_length)
        string(SUBSTRING "${hex}" ${offset} 64 chunk)
        string(REGEX REPLACE "([0-9a-f][0-9a-f])" "'\\\\x\\1'," chunk "${chunk}")
        string(APPEND body "    ${chunk}\n")
        math(EXPR offset "${offset} + 64")
    endwhile()
    math(EXPR size "${hex_length} / 2")
    get_filename_component(header_name "${OUTPUT_H}" NAME)
    file(WRITE "${OUTPUT_H}"
         "// Generated from ${INPUT}; do not edit.\n"
         "#pragma once\n#include <string_view>\n\n"
         "extern const std::string_view ${SYMBOL};\n")
    file(WRITE "${OUTPUT_CPP}"
         "// Generated from ${INPUT}; do not edit.\n"
         "#include \"${header_name}\"\n\n"
         "namespace {\n"
         "constexpr char kBytes[${size} + 1] = {\n${body}    '\\0'};\n"
         "} // namespace\n\n"
         "// Constant-initialised, so that other files' static initialisers can read it.\n"
         "constinit const std::string_view ${SYMBOL}(kBytes, ${size});\n")
    return()
endif()

set(KIVO_EMBED_SCRIPT ${CMAKE_CURRENT_LIST_FILE})

function(kivo_embed_resource target)
    cmake_parse_arguments(ARG "" "FILE;SYMBOL" "" ${ARGN})
    if(NOT ARG_FILE OR NOT ARG_SYMBOL)
        message(FATAL_ERROR "kivo_embed_resource(${target} FILE <file> SYMBOL <name>)")
    endif()
    get_filename_component(input ${ARG_FILE} ABSOLUTE BASE_DIR ${CMAKE_CURRENT_SOURCE_DIR})
    set(out_dir ${CMAKE_CURRENT_BINARY_DIR}/embedded)
    set(cpp ${out_dir}/${ARG_SYMBOL}.cpp)
    set(hdr ${out_dir}/${ARG_SYMBOL}.h)
    file(MAKE_DIRECTORY ${out_dir})
    add_custom_command(
        OUTPUT ${cpp} ${hdr}
        COMMAND ${CMAKE_COMMAND} -DINPUT=${input} -DSYMBOL=${ARG_SYMBOL} -DOUTPUT_CPP=${cpp}
                -DOUTPUT_H=${hdr} -P ${KIVO_EMBED_SCRIPT}
        DEPENDS ${input} ${KIVO_EMBED_SCRIPT}
        COMMENT "Embedding ${ARG_FILE} as ${ARG_SYMBOL}"
        VERBATIM)
    target_sources(${target} PRIVATE ${cpp} ${hdr})
    target_include_directories(${target} PRIVATE ${out_dir})
endfunction()
