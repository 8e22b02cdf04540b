# Removes what an install wrote: every file its manifest lists, then the
# directories of the tool tree (<prefix>/lib/wyc and below) that are left
# empty. Directories that other programs share (bin, share/man/man1...) stay.
# The manifest holds the paths without DESTDIR; an install made with one is
# removed with the same DESTDIR set.
#
#   [DESTDIR=<dir>] cmake -DMANIFEST=<install_manifest.txt> -P Uninstall.cmake

if(NOT DEFINED MANIFEST)
  message(FATAL_ERROR "Uninstall.cmake needs -DMANIFEST=<install_manifest.txt>")
endif()
if(NOT EXISTS "${MANIFEST}")
  message(FATAL_ERROR "No install manifest ${MANIFEST}: nothing was installed from this build")
endif()

file(STRINGS "${MANIFEST}" installed)
set(tree_dirs "")
foreach(file IN LISTS installed)
  set(file "$ENV{DESTDIR}${file}")
  if(IS_SYMLINK "${file}" OR EXISTS "${file}")
    if(IS_DIRECTORY "${file}" AND NOT IS_SYMLINK "${file}")
      message(WARNING "${file} is a directory now; left alone")
      continue()
    endif()
    message(STATUS "Removing ${file}")
    file(REMOVE "${file}")
  endif()
  # Every directory between the file and the tree's root, the root included.
  if(file MATCHES "^(.*/lib/wyc)/")
    set(root "${CMAKE_MATCH_1}")
    get_filename_component(dir "${file}" DIRECTORY)
    string(FIND "${dir}/" "${root}/" at)
    while(at EQUAL 0)
      list(APPEND tree_dirs "${dir}")
      get_filename_component(dir "${dir}" DIRECTORY)
      string(FIND "${dir}/" "${root}/" at)
    endwhile()
  endif()
endforeach()

# Deepest first, so that a directory is empty by the time its parent is tried.
list(REMOVE_DUPLICATES tree_dirs)
list(SORT tree_dirs ORDER DESCENDING)
foreach(dir IN LISTS tree_dirs)
  if(IS_DIRECTORY "${dir}" AND NOT IS_SYMLINK "${dir}")
    file(GLOB left LIST_DIRECTORIES true "${dir}/*" "${dir}/.*")
    if(NOT left)
      message(STATUS "Removing ${dir}/")
      file(REMOVE_RECURSE "${dir}")
    endif()
  endif()
endforeach()
