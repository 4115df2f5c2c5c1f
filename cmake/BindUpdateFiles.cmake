# Binds the update's eight files into a program: writes the table of their names, sizes and
# SHA-256 digests (the format engine/BoundFiles.h reads) and the program's resource script,
# which holds the program's own resources and that table as its UPDATEFILES resource. Run by
# the build of each bound program, every time, so that the table is always that of the files
# as they are now; either file is written only when it changes.
#   cmake -DFILES=folder -DTABLE=file -DRC=file [-DIF_THERE=ON] -P this
# FILES holds the files. IF_THERE: a FILES folder that does not exist gives an unbound program,
# whose resources are those of resources/update.rc alone; else every file must be there.
#   cmake -DFILES=folder -DNAMES_TO=file -P this
# only writes the files' names to the file, a line each (tools/release checks the folder it makes
# a release of against them, and takes them from it).

# The copy plan's sources, in its order (engine/CopyPlan.cpp); the program reads them back in
# that order and takes no table that names others.
set(UPDATE_FILE_NAMES hh h qq qmx.pif mark.ico q reportd.exe skorel.exe)

function(write_if_changed path content)
    if(EXISTS "${path}")
        file(READ "${path}" old)
        if(old STREQUAL content)
            return()
        endif()
    endif()
    file(WRITE "${path}" "${content}")
endfunction()

function(check_each_file_is_there)
    foreach(name IN LISTS UPDATE_FILE_NAMES)
        set(path "${FILES}/${name}")
        if(NOT EXISTS "${path}" OR IS_DIRECTORY "${path}")
            message(FATAL_ERROR "${name} is missing from the update's files in ${FILES}")
        endif()
    endforeach()
endfunction()

if(DEFINED NAMES_TO)
    string(REPLACE ";" "\n" names "${UPDATE_FILE_NAMES}")
    file(WRITE "${NAMES_TO}" "${names}\n")
    return()
endif()
foreach(variable FILES TABLE RC)
    if(NOT DEFINED ${variable})
        message(FATAL_ERROR "BindUpdateFiles.cmake needs -D${variable}=")
    endif()
endforeach()

set(script "// The program's resources (made by cmake/BindUpdateFiles.cmake).\n")
string(APPEND script "#include \"resources/update.rc\"\n")
if(IF_THERE AND NOT EXISTS "${FILES}")
    write_if_changed("${TABLE}" "")
    write_if_changed("${RC}" "${script}")
    return()
endif()

check_each_file_is_there()
set(table "skorel-update-files 1\n")
foreach(name IN LISTS UPDATE_FILE_NAMES)
    set(path "${FILES}/${name}")
    file(SHA256 "${path}" digest)
    file(SIZE "${path}" size)
    string(APPEND table "${name} ${size} ${digest}\n")
endforeach()
write_if_changed("${TABLE}" "${table}")
string(APPEND script "// The update's files bound into the program (engine/BoundFiles.h).\n")
string(APPEND script "UPDATEFILES RCDATA \"${TABLE}\"\n")
write_if_changed("${RC}" "${script}")
