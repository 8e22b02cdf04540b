# What an installation holds, how it goes away again, and the Debian package.
#
#   P/bin/wyc                                  the driver
#   P/lib/wyc/                                 the tool tree (host/ installs it)
#   P/share/man/man1/wyc.1, man5/wyc-env.5     the manual pages
#   P/share/bash-completion/completions/wyc    the completion
#
# Included last from the top-level CMakeLists.txt, so that every target and
# install rule of the tree is known here.

# The installed driver: the build that finds its tree beside itself when there
# is one, else the build tree's own driver (which then needs WYCDIR).
if(TARGET wyc-dist)
  install(PROGRAMS $<TARGET_FILE:wyc-dist> DESTINATION bin RENAME wyc)
else()
  install(TARGETS wyc RUNTIME DESTINATION bin)
endif()

install(FILES ${CMAKE_SOURCE_DIR}/docs/man/wyc.1 DESTINATION share/man/man1)
install(FILES ${CMAKE_SOURCE_DIR}/docs/man/wyc-env.5 DESTINATION share/man/man5)

# The completion is made from the driver's own option listing at build time.
set(WYC_COMPLETION ${CMAKE_BINARY_DIR}/completion/wyc)
add_custom_command(OUTPUT ${WYC_COMPLETION}
  COMMAND ${CMAKE_COMMAND} -DWYC=$<TARGET_FILE:wyc>
          -DTEMPLATE=${CMAKE_SOURCE_DIR}/completion/wyc.bash.in -DOUT=${WYC_COMPLETION}
          -P ${CMAKE_SOURCE_DIR}/completion/generate.cmake
  DEPENDS wyc ${CMAKE_SOURCE_DIR}/completion/wyc.bash.in
          ${CMAKE_SOURCE_DIR}/completion/generate.cmake
  COMMENT "Making the bash completion from wyc -query" VERBATIM)
add_custom_target(wyc_completion ALL DEPENDS ${WYC_COMPLETION})
install(FILES ${WYC_COMPLETION} DESTINATION share/bash-completion/completions)

# The tools are built with debugging information, which more than doubles
# their size; `cmake --install --strip` and the package (CPACK_STRIP_FILES)
# strip them. The tree is installed as a directory and the driver may be
# installed as a plain program, which install's own stripping reaches neither
# of, so they are stripped here; links (one program in several roles) are left
# to their target.
# GNU strip first: the strip that comes with clang refuses the statically
# linked driver's relocation sections.
find_program(WYC_STRIP_PROGRAM NAMES strip)
if(NOT WYC_STRIP_PROGRAM)
  set(WYC_STRIP_PROGRAM "${CMAKE_STRIP}")
endif()
if(WYC_STRIP_PROGRAM)
  install(CODE "set(WYC_STRIP \"${WYC_STRIP_PROGRAM}\")\nset(WYC_TREE_INSTALL ${WYC_TREE_INSTALL})")
  install(SCRIPT ${CMAKE_SOURCE_DIR}/cmake/StripInstalled.cmake)
endif()

# Uninstall: every file that the last install wrote, as its manifest lists it.
add_custom_target(uninstall
  COMMAND ${CMAKE_COMMAND} -DMANIFEST=${CMAKE_BINARY_DIR}/install_manifest.txt
          -P ${CMAKE_SOURCE_DIR}/cmake/Uninstall.cmake
  COMMENT "Removing the files of the last install" VERBATIM)

# The picture of the road a C source takes through the tools: remade by hand
# (it is committed, so that neither the build nor a reader needs Graphviz).
find_program(WYC_DOT dot)
if(WYC_DOT)
  add_custom_target(road_svg
    COMMAND ${WYC_DOT} -Tsvg ${CMAKE_SOURCE_DIR}/docs/road.dot -o ${CMAKE_SOURCE_DIR}/docs/road.svg
    DEPENDS ${CMAKE_SOURCE_DIR}/docs/road.dot
    COMMENT "Drawing docs/road.svg from docs/road.dot" VERBATIM)
else()
  add_custom_target(road_svg
    COMMAND ${CMAKE_COMMAND} -E echo "road_svg needs Graphviz's dot (Debian: graphviz)"
    COMMAND ${CMAKE_COMMAND} -E false VERBATIM)
endif()

# The Debian package: `cpack -G DEB` in the build directory, or the package
# target. Its run-time needs are what the installed tools open and start: the
# system assembler and linker (binutils), the C library's headers, start files
# and libraries (libc6-dev), libgcc's start files and libraries that the system
# C compiler's link names (the libgcc-N-dev of that compiler), and clang's
# resource headers that the producer reads (libclang-common-14-dev). The C
# library itself comes from the programs' own dynamic dependencies.
set(CPACK_PACKAGE_NAME wyc)
set(CPACK_PACKAGE_VENDOR "wyc")
set(CPACK_PACKAGE_CONTACT "wyc maintainers <wyc@localhost>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "C compilation system driver with its host tool chain")
set(CPACK_PACKAGE_DESCRIPTION
    "wyc is run like cc: it types each input by its suffix and drives it through the producer, the capsule linker, the installer and the system linker, keeping or removing the intermediate files as asked.")
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION devel)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)

set(wyc_deb_depends binutils libc6-dev)
# libgcc's files are found through the system C compiler, as the tree's
# environment host finds them; the package that owns them is the one needed.
if(WYC_SYSTEM_CC)
  execute_process(COMMAND ${WYC_SYSTEM_CC} -print-libgcc-file-name
                  OUTPUT_VARIABLE libgcc OUTPUT_STRIP_TRAILING_WHITESPACE ERROR_QUIET)
  find_program(WYC_DPKG_QUERY dpkg-query)
  if(libgcc AND WYC_DPKG_QUERY)
    execute_process(COMMAND ${WYC_DPKG_QUERY} -S ${libgcc} OUTPUT_VARIABLE owner
                    ERROR_QUIET OUTPUT_STRIP_TRAILING_WHITESPACE)
    if(owner MATCHES "^([^:, ]+)")
      list(APPEND wyc_deb_depends ${CMAKE_MATCH_1})
    endif()
  endif()
endif()
if(WYC_HOST)
  list(APPEND wyc_deb_depends libclang-common-14-dev)
endif()
list(JOIN wyc_deb_depends ", " CPACK_DEBIAN_PACKAGE_DEPENDS)
# -cc and -cc_only start the system C compiler, which nothing else needs.
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "gcc")

# The staging install must not leave its manifest in place of a real one.
set(CPACK_WYC_MANIFEST ${CMAKE_BINARY_DIR}/install_manifest.txt)
set(CPACK_PROJECT_CONFIG_FILE ${CMAKE_SOURCE_DIR}/cmake/CPackManifest.cmake)
set(CPACK_PRE_BUILD_SCRIPTS ${CMAKE_SOURCE_DIR}/cmake/CPackRestoreManifest.cmake)

include(CPack)
