# The Windows files the client ships: version information in each, and the
# program's icon and manifest in the program; headers that name the lowest
# Windows they run on (Windows 7 SP1, the version the system headers are
# compiled for: _WIN32_WINNT=0x0601).
#   jlz_windows_file(TARGET t FILE_NAME n DESCRIPTION d [PROGRAM])
enable_language(RC)
set(JLZ_VERSION_QUAD "${PROJECT_VERSION_MAJOR}.${PROJECT_VERSION_MINOR}.0.0")
set(JLZ_VERSION_COMMAS "${PROJECT_VERSION_MAJOR},${PROJECT_VERSION_MINOR},0,0")
set(JLZ_LOWEST_WINDOWS_LINK_OPTIONS
    -Wl,--major-os-version,6,--minor-os-version,1,--major-subsystem-version,6,--minor-subsystem-version,1)

function(jlz_windows_file)
  cmake_parse_arguments(F "PROGRAM" "TARGET;FILE_NAME;DESCRIPTION" "" ${ARGN})
  set(dir ${PROJECT_SOURCE_DIR}/src/client/windows)
  set(JLZ_FILE_NAME ${F_FILE_NAME})
  set(JLZ_FILE_DESCRIPTION ${F_DESCRIPTION})
  set(rc ${CMAKE_CURRENT_BINARY_DIR}/${F_TARGET}_resources.rc)
  if(F_PROGRAM)
    set(JLZ_FILE_TYPE VFT_APP)
    set(manifest ${CMAKE_CURRENT_BINARY_DIR}/${F_TARGET}.manifest)
    configure_file(${dir}/jilanzhou.manifest ${manifest} @ONLY)
    set(icon ${CMAKE_BINARY_DIR}/src/resources/jilanzhou.ico)
    # 1 ICON: the first icon, which Explorer and the taskbar show;
    # 1 RT_MANIFEST (24): the manifest the loader reads for a program.
    set(JLZ_PROGRAM_RESOURCES "1 ICON \"${icon}\"\n1 24 \"${manifest}\"")
  else()
    set(JLZ_FILE_TYPE VFT_DLL)
    set(JLZ_PROGRAM_RESOURCES "")
  endif()
  configure_file(${dir}/version.rc.in ${rc} @ONLY)
  # An object library of its own, so that the C++ options of the target
  # never reach windres. CMake hands the resource compiler only -D and -I
  # options in any case: the script names its own code page.
  add_library(${F_TARGET}_resources OBJECT ${rc})
  if(F_PROGRAM)
    set_source_files_properties(${rc} PROPERTIES OBJECT_DEPENDS "${icon};${manifest}")
    add_dependencies(${F_TARGET}_resources jlz_skin_files)
  endif()
  target_sources(${F_TARGET} PRIVATE $<TARGET_OBJECTS:${F_TARGET}_resources>)
  target_link_options(${F_TARGET} PRIVATE ${JLZ_LOWEST_WINDOWS_LINK_OPTIONS})
endfunction()
