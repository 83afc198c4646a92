# Shared build settings of every Velmo target.
add_library(velmo_settings INTERFACE)
target_compile_options(velmo_settings INTERFACE -Wall -Wextra -Wpedantic -Wno-unused-parameter)
target_include_directories(velmo_settings INTERFACE ${PROJECT_SOURCE_DIR})
if(VELMO_SANITIZE)
  target_compile_options(velmo_settings INTERFACE -fsanitize=address,undefined -fno-omit-frame-pointer -fno-sanitize-recover=undefined)
  target_link_options(velmo_settings INTERFACE -fsanitize=address,undefined)
endif()

# Velmo's own code lives in one OBJECT library per folder, so code that registers
# itself in static initialisers is never dropped by the linker, and folders may
# call each other. The program and the tests link all of them.
set_property(GLOBAL PROPERTY VELMO_OBJECT_LIBS "")

function(velmo_folder_library name)
  cmake_parse_arguments(ARG "" "" "SOURCES;LIBS" ${ARGN})
  add_library(${name} OBJECT ${ARG_SOURCES})
  target_link_libraries(${name} PUBLIC velmo_settings ${ARG_LIBS})
  set_property(GLOBAL APPEND PROPERTY VELMO_OBJECT_LIBS ${name})
endfunction()

# Links every folder library (and what they need) into an executable.
function(velmo_link_program target)
  get_property(libs GLOBAL PROPERTY VELMO_OBJECT_LIBS)
  foreach(lib IN LISTS libs)
    target_link_libraries(${target} PRIVATE ${lib})
  endforeach()
  target_link_libraries(${target} PRIVATE velmo_settings)
endfunction()
