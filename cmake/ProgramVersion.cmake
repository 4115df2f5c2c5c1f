# The version set in project(), given to the sources that carry it: a header for the version
# resource (and the tests that read it back), the application manifest with its assembly
# identity, and a one-line file that tools/release names the release folder by.
# Windows versions have four numbers; those project() leaves out are 0.
foreach(part MAJOR MINOR PATCH TWEAK)
    set(PROGRAM_VERSION_${part} ${PROJECT_VERSION_${part}})
    if("${PROGRAM_VERSION_${part}}" STREQUAL "")
        set(PROGRAM_VERSION_${part} 0)
    endif()
endforeach()
string(JOIN . PROGRAM_VERSION_NUMBERS ${PROGRAM_VERSION_MAJOR} ${PROGRAM_VERSION_MINOR}
    ${PROGRAM_VERSION_PATCH} ${PROGRAM_VERSION_TWEAK})

# The manifest names the processor too: Windows refuses to start a program whose manifest names
# another (the 64-bit build runs the tests where no 32-bit code runs).
if(CMAKE_SIZEOF_VOID_P EQUAL 8)
    set(PROGRAM_ARCHITECTURE amd64)
else()
    set(PROGRAM_ARCHITECTURE x86)
endif()

set(GENERATED_DIR ${CMAKE_BINARY_DIR}/generated)
configure_file(${CMAKE_SOURCE_DIR}/resources/ProgramVersion.h.in ${GENERATED_DIR}/ProgramVersion.h
    @ONLY)
configure_file(${CMAKE_SOURCE_DIR}/resources/update.manifest ${GENERATED_DIR}/program.manifest
    @ONLY)
file(CONFIGURE OUTPUT ${CMAKE_BINARY_DIR}/program-version CONTENT "${PROJECT_VERSION}\n")
include_directories(${GENERATED_DIR})
