# Run by install: strips the installed driver and the programs of the tool
# tree when the install strips (`cmake --install --strip`, CPACK_STRIP_FILES).
# WYC_STRIP and WYC_TREE_INSTALL are set by the install rule before it.
if(NOT CMAKE_INSTALL_DO_STRIP)
  return()
endif()
set(root "$ENV{DESTDIR}${CMAKE_INSTALL_PREFIX}")
file(GLOB programs "${root}/${WYC_TREE_INSTALL}/lin_i386/bin/*")
foreach(program IN LISTS programs ITEMS "${root}/bin/wyc")
  # A link is one program in another role: its target is stripped once.
  if(IS_SYMLINK "${program}" OR IS_DIRECTORY "${program}" OR NOT EXISTS "${program}")
    continue()
  endif()
  execute_process(COMMAND "${WYC_STRIP}" "${program}" RESULT_VARIABLE rc)
  if(NOT rc EQUAL 0)
    message(FATAL_ERROR "could not strip ${program}")
  endif()
endforeach()
