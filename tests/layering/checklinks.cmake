# Reads the libraries that each program needs at run time (its NEEDED entries) and fails when
# an engine program needs Qt Widgets, or a program outside the link store needs SQLite.
include(${PROGRAMS})

set(failures)
function(check_needed programs forbidden)
  foreach(program ${programs})
    if(NOT EXISTS ${program})
      list(APPEND failures "${program}: not built")
      continue()
    endif()
    execute_process(COMMAND readelf --dynamic ${program}
      OUTPUT_VARIABLE dynamic RESULT_VARIABLE result)
    if(NOT result EQUAL 0)
      list(APPEND failures "${program}: readelf failed")
      continue()
    endif()
    if(dynamic MATCHES "\\(NEEDED\\)[^\n]*\\[(${forbidden}[^]]*)\\]")
      list(APPEND failures "${program} needs ${CMAKE_MATCH_1}")
    endif()
  endforeach()
  set(failures ${failures} PARENT_SCOPE)
endfunction()

check_needed("${engine_programs}" "libQt6Widgets")
check_needed("${no_sqlite_programs}" "libsqlite3")

list(LENGTH engine_programs engine_count)
list(LENGTH no_sqlite_programs no_sqlite_count)
message("${engine_count} engine programs without Qt Widgets, "
  "${no_sqlite_count} programs without SQLite")
if(failures)
  list(JOIN failures "\n" text)
  message(FATAL_ERROR "The layering is broken:\n${text}")
endif()
