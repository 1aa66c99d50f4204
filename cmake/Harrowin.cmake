# Shared compile settings of every target of the project.
add_library(harrowin_options INTERFACE)
target_compile_options(harrowin_options INTERFACE -Wall -Wextra)
if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU")
  target_compile_options(harrowin_options INTERFACE -fcoroutines)
endif()
target_compile_definitions(harrowin_options INTERFACE
  HARROWIN_VERSION_MAJOR=${PROJECT_VERSION_MAJOR}
  HARROWIN_VERSION_MINOR=${PROJECT_VERSION_MINOR}
  HARROWIN_VERSION_PATCH=${PROJECT_VERSION_PATCH})

option(HARROWIN_TSAN "Build with ThreadSanitizer" OFF)
if(HARROWIN_TSAN)
  set(_tsan -fsanitize=thread -fno-omit-frame-pointer)
  target_compile_options(harrowin_options INTERFACE ${_tsan})
  target_link_options(harrowin_options INTERFACE ${_tsan})
endif()

if(HARROWIN_SANITIZE)
  set(_san -fsanitize=address,undefined -fno-omit-frame-pointer -fno-sanitize-recover=undefined)
  target_compile_options(harrowin_options INTERFACE ${_san})
  target_link_options(harrowin_options INTERFACE ${_san})
endif()

# harrowin_library(name SOURCES ... LINKS ...): one library per folder.
function(harrowin_library name)
  cmake_parse_arguments(ARG "" "" "SOURCES;LINKS" ${ARGN})
  add_library(${name} STATIC ${ARG_SOURCES})
  target_include_directories(${name} PUBLIC ${PROJECT_SOURCE_DIR})
  target_link_libraries(${name} PUBLIC harrowin_options ${ARG_LINKS})
endfunction()
