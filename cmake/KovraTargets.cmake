# kovra_library(NAME DIR [DEPS ...]): one library per source folder.
# The sources are the folder's own .cpp files (not its subfolders, which are
# targets of their own); a folder without sources yet is an interface target,
# so the dependency graph is complete from the start.
function(kovra_library name dir)
  cmake_parse_arguments(ARG "" "" "DEPS;PRIVATE_DEPS" ${ARGN})
  file(GLOB sources CONFIGURE_DEPENDS ${dir}/*.cpp)
  if(sources)
    add_library(${name} STATIC ${sources})
    target_include_directories(${name} PUBLIC ${PROJECT_SOURCE_DIR}/src)
    target_link_libraries(${name} PUBLIC ${ARG_DEPS} PRIVATE ${ARG_PRIVATE_DEPS})
  else()
    add_library(${name} INTERFACE)
    target_include_directories(${name} INTERFACE ${PROJECT_SOURCE_DIR}/src)
    target_link_libraries(${name} INTERFACE ${ARG_DEPS})
  endif()
endfunction()

# kovra_module(TARGET NAME SOURCES... [DEPS ...]): a module of the runtime,
# kovra-NAME.so next to the executable (see src/platform/library_module.h).
# It links only its own system libraries: what it calls of the runtime is
# resolved against the executable, which exports it (runtime_exports.list).
# Every target that links the runtime's platform layer builds the modules
# first, so a test can load them.
function(kovra_module target name)
  cmake_parse_arguments(ARG "" "" "DEPS" ${ARGN})
  add_library(${target} MODULE ${ARG_UNPARSED_ARGUMENTS})
  target_include_directories(${target} PRIVATE ${PROJECT_SOURCE_DIR}/src)
  target_link_libraries(${target} PRIVATE ${ARG_DEPS})
  set_target_properties(${target} PROPERTIES
    PREFIX "" OUTPUT_NAME kovra-${name}
    LIBRARY_OUTPUT_DIRECTORY ${PROJECT_BINARY_DIR})
  add_dependencies(kv_platform ${target})
endfunction()
