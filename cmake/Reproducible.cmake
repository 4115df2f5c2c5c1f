# Two builds of one commit give the same program file, byte for byte, whatever folder they run
# in and whenever, so that anyone can check a shipped file against the published sources.
#  - No link time: by default the linker writes the clock into the PE header.
#  - No build folder: paths the compiler records (__FILE__, debug information) are written
#    relative to the source and build folders.
add_link_options(-Wl,--no-insert-timestamp)
add_compile_options(
    $<$<COMPILE_LANGUAGE:C,CXX>:-ffile-prefix-map=${CMAKE_SOURCE_DIR}/=>
    $<$<COMPILE_LANGUAGE:C,CXX>:-ffile-prefix-map=${CMAKE_BINARY_DIR}/=>)
