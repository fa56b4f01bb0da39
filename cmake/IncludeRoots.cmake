# SPDX-License-Identifier: GPL-3.0-or-later
# kelmorra_include_root(VAR NAME FOLDER...): a folder of the build tree, include/NAME, that holds
# links to the given top-level source folders and nothing else, its path in VAR. A library whose
# include path is that folder (instead of the top folder) finds "FOLDER/x.h" of those folders only:
# an include of any other folder's header does not compile.
function(kelmorra_include_root var name)
    set(root ${PROJECT_BINARY_DIR}/include/${name})
    file(MAKE_DIRECTORY ${root})
    foreach(folder IN LISTS ARGN)
        file(CREATE_LINK ${PROJECT_SOURCE_DIR}/${folder} ${root}/${folder} SYMBOLIC)
    endforeach()
    set(${var} ${root} PARENT_SCOPE)
endfunction()
