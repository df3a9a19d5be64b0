# vantyx_embed_files(<assembler file> ALIGN <bytes> FILES <symbol> <file> [<symbol> <file>]...)
# Writes an assembler file that carries each file's bytes as read-only data
# between the symbols <symbol>_begin and <symbol>_end (followed by a zero
# byte), and makes the object depend on the files, so that a changed file is
# assembled and linked again. The files are build products or sources; their
# paths must not use generator expressions (OBJECT_DEPENDS takes none).
function(vantyx_embed_files asm_file)
    cmake_parse_arguments(ARG "" "ALIGN" "FILES" ${ARGN})
    list(LENGTH ARG_FILES count)
    math(EXPR odd "${count} % 2")
    if(count EQUAL 0 OR odd)
        message(FATAL_ERROR "vantyx_embed_files: FILES takes pairs of a symbol and a file")
    endif()
    set(text "    .section .rodata\n")
    set(files)
    math(EXPR last "${count} - 1")
    foreach(i RANGE 0 ${last} 2)
        math(EXPR j "${i} + 1")
        list(GET ARG_FILES ${i} symbol)
        list(GET ARG_FILES ${j} file)
        list(APPEND files ${file})
        string(APPEND text
            "    .balign ${ARG_ALIGN}\n"
            "    .global ${symbol}_begin\n"
            "    .global ${symbol}_end\n"
            "${symbol}_begin:\n"
            "    .incbin \"${file}\"\n"
            "${symbol}_end:\n"
            "    .byte 0\n")
    endforeach()
    string(APPEND text "    .section .note.GNU-stack,\"\",@progbits\n")
    # Written through a copy that changes the file only when its text does.
    file(WRITE ${asm_file}.in "${text}")
    configure_file(${asm_file}.in ${asm_file} COPYONLY)
    set_source_files_properties(${asm_file} PROPERTIES OBJECT_DEPENDS "${files}")
endfunction()
