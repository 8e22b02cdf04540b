# Writes the bash completion of wyc from the option list that the driver
# itself prints with -query, so that the completion never lists an option the
# driver does not know, nor misses one it does.
#
#   cmake -DWYC=<driver> -DTEMPLATE=<wyc.bash.in> -DOUT=<file> -P generate.cmake

foreach(var WYC TEMPLATE OUT)
  if(NOT DEFINED ${var})
    message(FATAL_ERROR "generate.cmake needs -D${var}=...")
  endif()
endforeach()

# Nothing of the caller's set-up may change what the driver lists; a
# sanitized driver would report its pools, which live until exit by design.
unset(ENV{WYCOPTS})
unset(ENV{WYCENV})
set(ENV{ASAN_OPTIONS} "detect_leaks=0")

# -query lists the options on standard error and, with no input file, ends
# with the fatal "No input files specified": its status says nothing here.
execute_process(COMMAND ${WYC} -query ERROR_VARIABLE listing OUTPUT_QUIET RESULT_VARIABLE rc)
if(NOT listing MATCHES "List of recognised options")
  message(FATAL_ERROR "${WYC} -query listed no options (status ${rc}):\n${listing}")
endif()

# Each option line is " <synopsis> : <description>.". In a synopsis a blank
# stands where the option may go on in the next word, <string> and <letter>
# for what the user supplies, "..." for more of the same. The word to complete
# is the synopsis up to its first placeholder, blanks dropped ("-A -" is -A-).
# An option whose synopsis has a blank before its first placeholder takes its
# argument as the next word too.
set(words "")
set(separate "")
string(REPLACE "\n" ";" lines "${listing}")
foreach(line IN LISTS lines)
  if(NOT line MATCHES "^ (-[^ ].*) : .*\\.$")
    continue()
  endif()
  set(synopsis "${CMAKE_MATCH_1}")
  string(REGEX REPLACE "(<|\\.\\.\\.).*" "" head "${synopsis}")
  string(REPLACE " " "" word "${head}")
  if(word STREQUAL "")
    continue()
  endif()
  list(APPEND words "${word}")
  if(synopsis MATCHES "^[^<]* <")
    list(APPEND separate "${word}")
  endif()
endforeach()
list(REMOVE_DUPLICATES words)
list(REMOVE_DUPLICATES separate)
list(LENGTH words count)
if(count LESS 10)
  message(FATAL_ERROR "only ${count} options found in the -query listing:\n${listing}")
endif()

# Bash single quotes hold every character of an option word but the quote.
function(shell_words out)
  set(text "")
  foreach(w IN LISTS ARGN)
    string(APPEND text " '${w}'")
  endforeach()
  set(${out} "${text}" PARENT_SCOPE)
endfunction()
shell_words(WYC_OPTIONS ${words})
shell_words(WYC_SEPARATE ${separate})

configure_file(${TEMPLATE} ${OUT} @ONLY)
