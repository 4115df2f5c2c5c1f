# Compiler settings for the code that goes into the shipped program, which is to stay small.
#  - Optimised for size, one section a function, so the linker can drop what nothing calls.
#    Not one section a variable: on Windows a variable of its own section is written out in
#    the file's data even where it starts as zeros, which in the object's common section
#    (.bss) take no room in the file; the variables a function drops are few and small.
#  - The library's templates (std::string above all) instantiated in our own objects, only the
#    members we use: by default every call goes to the library's ready-made instantiation,
#    whose object file comes in whole, tens of KB with its unwind tables (see the header).
#  - Static locals without the thread-safe guard, which brings the runtime's whole thread
#    library in. Those made at run time are all in the windows' code, which only the UI thread
#    runs; what the work thread runs (the search, the copies, the run log's lines) has none.
#  - No run-time type information: nothing asks an object's type. The types that exceptions
#    are thrown and caught as still get theirs.
#  - No copies of a function made private to one object: with the library's templates
#    instantiated in each object, -Os would otherwise give every object its own clone of the
#    string's members (a narrowed-parameter clone, a joint body of a constructor's or
#    destructor's variants), which the linker cannot fold, each with its unwind table.
#  - Only small functions inlined (-finline-limit=20 in place of -Os's larger bound): a larger
#    one copied into each caller costs more than its one body and its unwind table.
#  - Optimised again as one whole at the program's link (-flto): what is used from one unit
#    only is folded into its caller, and code no caller keeps goes, about an eighth of the
#    file. The objects carry their plain code too (-ffat-lto-objects), so the tests, which
#    link them as they are, need no optimisation at their link.
function(compile_for_size target)
    target_compile_options(${target} PRIVATE
        -Os -flto -ffat-lto-objects -ffunction-sections
        $<$<COMPILE_LANGUAGE:CXX>:-fno-threadsafe-statics>
        $<$<COMPILE_LANGUAGE:CXX>:-fno-rtti>
        -fno-ipa-sra $<$<COMPILE_LANGUAGE:CXX>:-fno-declone-ctor-dtor> -finline-limit=20
        $<$<COMPILE_LANGUAGE:CXX>:SHELL:-include ${CMAKE_SOURCE_DIR}/cmake/LocalTemplates.h>)
endfunction()
