# Build steps that turn assembly sources and text assets into data.

find_program(OVX_NASM nasm REQUIRED)
find_program(OVX_PYTHON python3 REQUIRED)

# ovx_assemble(<output> <source.asm> [DEPENDS <generated files it includes>...])
# Includes are looked up beside the source and beside the output.
function(ovx_assemble output source)
    cmake_parse_arguments(arg "" "" DEPENDS ${ARGN})
    cmake_path(ABSOLUTE_PATH source)
    cmake_path(GET source PARENT_PATH source_folder)
    cmake_path(GET output PARENT_PATH output_folder)
    file(MAKE_DIRECTORY ${output_folder})
    file(GLOB includes CONFIGURE_DEPENDS ${source_folder}/*.inc)
    add_custom_command(
        OUTPUT ${output}
        COMMAND ${OVX_NASM} -f bin -Werror -I ${source_folder} -I ${output_folder} -o ${output} ${source}
        DEPENDS ${source} ${includes} ${arg_DEPENDS})
endfunction()

# ovx_pack(<output> <script in tools/> <file in assets/>...)
# Runs "script output assets...".
function(ovx_pack output script)
    list(TRANSFORM ARGN PREPEND ${PROJECT_SOURCE_DIR}/assets/)
    cmake_path(GET output PARENT_PATH output_folder)
    file(MAKE_DIRECTORY ${output_folder})
    file(GLOB tools ${PROJECT_SOURCE_DIR}/tools/*.py)
    add_custom_command(
        OUTPUT ${output}
        COMMAND ${OVX_PYTHON} -B ${PROJECT_SOURCE_DIR}/tools/${script} ${output} ${ARGN}
        DEPENDS ${tools} ${ARGN})
endfunction()

# ovx_embed(<target> <name> <file>)
# Gives the target the file's bytes as `extern const std::span<const uint8_t> ovx::<name>`.
function(ovx_embed target name file)
    set(script ${PROJECT_SOURCE_DIR}/tools/embed.py)
    set(output ${CMAKE_BINARY_DIR}/generated/${name}.cpp)
    add_custom_command(
        OUTPUT ${output}
        COMMAND ${OVX_PYTHON} -B ${script} ${output} ${name} ${file}
        DEPENDS ${script} ${file})
    target_sources(${target} PRIVATE ${output})
endfunction()
