# Shared build settings of every Velmo target.
add_library(velmo_settings INTERFACE)
target_compile_options(velmo_settings INTERFACE -Wall -Wextra -Wpedantic -Wno-unused-parameter)
target_include_directories(velmo_settings INTERFACE ${PROJECT_SOURCE_DIR})
# Debug sections compressed, in objects and in what links them: about a third
# of their size on disk, read as they are by the debugger and the sanitizers.
include(CheckCXXSourceCompiles)
set(CMAKE_REQUIRED_FLAGS -gz)
check_cxx_source_compiles("int main() { return 0; }" VELMO_HAS_GZ)
unset(CMAKE_REQUIRED_FLAGS)
if(VELMO_HAS_GZ)
  target_compile_options(velmo_settings INTERFACE -gz)
  target_link_options(velmo_settings INTERFACE -gz)
endif()
if(VELMO_SANITIZE)
  target_compile_options(velmo_settings INTERFACE -fsanitize=address,undefined -fno-omit-frame-pointer -fno-sanitize-recover=undefined)
  target_link_options(velmo_settings INTERFACE -fsanitize=address,undefined)
endif()

# Velmo's own code lives in one OBJECT library per folder, so folders may call
# each other; velmo_core gathers them all into one shared library (every object
# kept, so code that registers itself in static initialisers is never dropped).
# The program, the tests and the benchmarks link it: one copy of Velmo's code
# and its debug data, not one in every test program.
set_property(GLOBAL PROPERTY VELMO_OBJECT_LIBS "")

function(velmo_folder_library name)
  cmake_parse_arguments(ARG "" "" "SOURCES;LIBS" ${ARGN})
  add_library(${name} OBJECT ${ARG_SOURCES})
  target_link_libraries(${name} PUBLIC velmo_settings ${ARG_LIBS})
  set_property(GLOBAL APPEND PROPERTY VELMO_OBJECT_LIBS ${name})
endfunction()

# Makes velmo_core from every folder library declared so far. Linked
# directly, their objects go into it; its users get their usage requirements.
function(velmo_core_library)
  get_property(libs GLOBAL PROPERTY VELMO_OBJECT_LIBS)
  add_library(velmo_core SHARED)
  target_link_libraries(velmo_core PUBLIC velmo_settings ${libs})
endfunction()

# Links Velmo's code (and what it needs) into an executable.
function(velmo_link_program target)
  target_link_libraries(${target} PRIVATE velmo_core velmo_settings)
endfunction()
