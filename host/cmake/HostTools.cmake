# How a host tool is built: against Debian's LLVM 14 and clang 14 static
# libraries, linked into a position-dependent executable with the C++ runtime
# inside. A tool starts once per source file, and on a virtual machine every
# page fault and every relocation of a 50 MB program shows in the build time:
# no shared LLVM (its start alone costs more than a small compile), no PIE (no
# relocations to apply at start), and each tool links only the components it
# uses.

set(WYC_LLVM_ROOT /usr/lib/llvm-14 CACHE PATH "LLVM 14 installation (llvm-14-dev, libclang-14-dev)")
find_program(WYC_LLVM_CONFIG llvm-config HINTS ${WYC_LLVM_ROOT}/bin NO_DEFAULT_PATH)
if(NOT WYC_LLVM_CONFIG OR NOT EXISTS ${WYC_LLVM_ROOT}/include/llvm/IR/Module.h)
  message(FATAL_ERROR "The host tool chain needs LLVM 14's static libraries and headers in "
                      "${WYC_LLVM_ROOT} (Debian: llvm-14-dev); run scripts/deps.sh, or "
                      "configure with -DWYC_HOST=OFF to build the driver alone")
endif()
execute_process(COMMAND ${WYC_LLVM_CONFIG} --version OUTPUT_VARIABLE WYC_LLVM_VERSION
                OUTPUT_STRIP_TRAILING_WHITESPACE)
if(NOT WYC_LLVM_VERSION MATCHES "^14\\.")
  message(FATAL_ERROR "${WYC_LLVM_CONFIG} is LLVM ${WYC_LLVM_VERSION}; the host tools need LLVM 14")
endif()

# clang's own headers (stddef.h and the like), which every compile needs.
set(WYC_CLANG_RESOURCE_DIR ${WYC_LLVM_ROOT}/lib/clang/${WYC_LLVM_VERSION} CACHE INTERNAL "clang's resource directory")
if(NOT EXISTS ${WYC_CLANG_RESOURCE_DIR}/include/stddef.h)
  message(FATAL_ERROR "clang's headers are missing from ${WYC_CLANG_RESOURCE_DIR}/include "
                      "(Debian: libclang-common-14-dev)")
endif()

set(wyc_clang_names clangCodeGen clangFrontend clangDriver clangParse clangSema clangAnalysis
    clangAST clangASTMatchers clangEdit clangLex clangBasic clangSerialization clangSupport)
set(WYC_CLANG_LIBS "")
foreach(n IN LISTS wyc_clang_names)
  if(EXISTS ${WYC_LLVM_ROOT}/lib/lib${n}.a)
    list(APPEND WYC_CLANG_LIBS ${WYC_LLVM_ROOT}/lib/lib${n}.a)
  elseif(NOT n STREQUAL "clangSupport")
    message(FATAL_ERROR "clang's static library lib${n}.a is missing from ${WYC_LLVM_ROOT}/lib "
                        "(Debian: libclang-14-dev)")
  endif()
endforeach()

find_library(WYC_LIBZ_STATIC libz.a REQUIRED)
find_library(WYC_LIBTINFO_STATIC libtinfo.a REQUIRED)
find_program(WYC_LLD ld.lld HINTS ${WYC_LLVM_ROOT}/bin)
if(NOT WYC_LLD)
  message(FATAL_ERROR "The host tools link with lld (Debian: lld)")
endif()
get_filename_component(wyc_lld_dir ${WYC_LLD} DIRECTORY)

# wyc_host_pieces(<name> <source>... [LINK <library>...]): a tool's pieces
# with no LLVM in them, in a library of their own that the unit tests link.
function(wyc_host_pieces name)
  cmake_parse_arguments(arg "" "" "LINK" ${ARGN})
  add_library(${name} STATIC ${arg_UNPARSED_ARGUMENTS})
  target_include_directories(${name} PUBLIC ${WYC_HOST_SOURCE_DIR})
  target_link_libraries(${name} PUBLIC ${arg_LINK})
  set_property(GLOBAL APPEND PROPERTY WYC_HOST_UNIT_LIBS ${name})
endfunction()

# wyc_host_tool(<name> SOURCES <file>... [COMPONENTS <llvm component>...]
#               [CLANG] [LINK <library>...])
# builds <name> into the tree's tool directory; without components or clang
# it is a small program with no LLVM in it, which starts in no time.
function(wyc_host_tool name)
  cmake_parse_arguments(arg "CLANG" "" "SOURCES;COMPONENTS;LINK" ${ARGN})
  add_executable(${name} ${arg_SOURCES})
  target_link_libraries(${name} PRIVATE ${arg_LINK} wychost)
  set(libs "")
  if(arg_COMPONENTS)
    execute_process(COMMAND ${WYC_LLVM_CONFIG} --link-static --libnames ${arg_COMPONENTS}
                    OUTPUT_VARIABLE names OUTPUT_STRIP_TRAILING_WHITESPACE RESULT_VARIABLE rc)
    if(NOT rc EQUAL 0)
      message(FATAL_ERROR "llvm-config knows no component among: ${arg_COMPONENTS}")
    endif()
    separate_arguments(names)
    # Debian builds Polly only as a shared plug-in; the stub in wychost stands in.
    list(FILTER names EXCLUDE REGEX "Polly")
    list(TRANSFORM names PREPEND ${WYC_LLVM_ROOT}/lib/)
    set(libs ${names})
  endif()
  if(arg_CLANG)
    set(libs ${WYC_CLANG_LIBS} ${libs})
    target_link_libraries(${name} PRIVATE wychost_clang)
  endif()
  if(libs)
    target_link_libraries(${name} PRIVATE ${libs} ${WYC_LIBZ_STATIC} ${WYC_LIBTINFO_STATIC}
                          pthread dl m rt)
  endif()
  # -z keep-text-section-prefix: the static constructors of LLVM's options
  # side by side rather than spread over the whole program, about a third
  # fewer pages touched before main.
  target_link_options(${name} PRIVATE -no-pie -static-libstdc++ -static-libgcc -Wl,--gc-sections
                      -Wl,-z,keep-text-section-prefix)
  # lld links these 50 MB programs in about a second, the default linker in
  # several with ten times the memory, and it needs no library order.
  target_link_options(${name} PRIVATE -B${wyc_lld_dir} -fuse-ld=lld)
  wyc_host_program(${name})
endfunction()

# Every program of the tree is built straight into it: the build directory
# holds a complete installation (dist/), which the tests and the README's
# commands use as it is and which install copies whole.
function(wyc_host_program name)
  set_target_properties(${name} PROPERTIES POSITION_INDEPENDENT_CODE OFF
                        RUNTIME_OUTPUT_DIRECTORY ${WYC_TREE}/lin_i386/bin)
  add_dependencies(wyc_tree ${name})
endfunction()

# wyc_host_link(<target tool> <link name>): another role of the same program.
function(wyc_host_link tool link)
  add_custom_command(TARGET ${tool} POST_BUILD
    COMMAND ${CMAKE_COMMAND} -E create_symlink ${tool} ${WYC_TREE}/lin_i386/bin/${link}
    VERBATIM)
endfunction()
