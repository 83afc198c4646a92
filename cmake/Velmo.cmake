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

# The third-party headers that many of Velmo's sources include, precompiled
# once per build (each source would otherwise parse them on its own): for the
# folder libraries the signals most of their sources include; for the unit
# tests GoogleTest too and what many of them include. A header that few sources
# include is left out: loading a bigger precompiled header costs every source.
set(VELMO_PRECOMPILED_HEADERS
  <boost/signals2/connection.hpp> <boost/signals2/dummy_mutex.hpp> <boost/signals2/signal_type.hpp>)
set(VELMO_TEST_PRECOMPILED_HEADERS ${VELMO_PRECOMPILED_HEADERS}
  <boost/multi_array.hpp> <boost/property_tree/ptree.hpp> <IrrlichtDevice.h> <gtest/gtest.h>)

# Gives a target the precompiled headers of its kind: the first target of the
# kind makes them, the others reuse them, so their compile flags must agree.
function(velmo_precompile target kind)
  get_property(maker GLOBAL PROPERTY VELMO_PRECOMPILED_${kind})
  if(maker)
    target_precompile_headers(${target} REUSE_FROM ${maker})
  else()
    target_precompile_headers(${target} PRIVATE ${ARGN})
    set_property(GLOBAL PROPERTY VELMO_PRECOMPILED_${kind} ${target})
  endif()
endfunction()

# GCC takes a precompiled header only where the same macros are defined: the
# folder libraries that use it all get the macros of every Boost library Velmo
# links (they only say the library is shared, which it is).
set(VELMO_BOOST_DEFINITIONS "")
foreach(component headers filesystem system serialization wserialization)
  list(APPEND VELMO_BOOST_DEFINITIONS $<TARGET_PROPERTY:Boost::${component},INTERFACE_COMPILE_DEFINITIONS>)
endforeach()

# PRECOMPILED: its sources use the precompiled headers (worth it where many of
# them, or its slowest ones, include the headers above).
function(velmo_folder_library name)
  cmake_parse_arguments(ARG "PRECOMPILED" "" "SOURCES;LIBS" ${ARGN})
  add_library(${name} OBJECT ${ARG_SOURCES})
  target_link_libraries(${name} PUBLIC velmo_settings ${ARG_LIBS})
  if(ARG_PRECOMPILED)
    target_compile_definitions(${name} PRIVATE ${VELMO_BOOST_DEFINITIONS})
    velmo_precompile(${name} folder ${VELMO_PRECOMPILED_HEADERS})
  endif()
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
