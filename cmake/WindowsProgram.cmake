# Settings every shipped Windows program of the project carries.
#  - The application manifest: administrator rights from Vista on, the Windows versions it supports.
#  - Windows XP (5.1) as the oldest system: the loader refuses a program whose PE header asks
#    for a newer one.
#  - GetTickCount64, which the static thread runtime calls and XP's kernel32 lacks, bound to
#    our own fallback so that the import table names only what XP has.
function(configure_windows_program target)
    target_sources(${target} PRIVATE
        ${CMAKE_SOURCE_DIR}/resources/manifest.rc
        ${CMAKE_SOURCE_DIR}/platform/TickCount64Fallback.cpp)
    set_property(SOURCE ${CMAKE_SOURCE_DIR}/resources/manifest.rc APPEND PROPERTY
        OBJECT_DEPENDS ${GENERATED_DIR}/program.manifest)
    target_link_options(${target} PRIVATE
        -Wl,--major-os-version,5,--minor-os-version,1
        -Wl,--major-subsystem-version,5,--minor-subsystem-version,1)
endfunction()
