# What Windows reads from a program file besides its code: a version resource (Explorer's
# Properties, Details; the installer's uninstall entry) and an application manifest (the Windows
# versions it was made for, per-monitor DPI awareness, paths beyond 260 characters).
#
#   qel_windows_program_resources(TARGET DESCRIPTION "What it is")
#
# The version is the project's; the copyright line, and the authors as the company, come from
# LICENSE, so that they are written in one place (QEL_COPYRIGHT and QEL_COMPANY, which the
# installer's version resource uses too).
file(STRINGS ${PROJECT_SOURCE_DIR}/LICENSE QEL_COPYRIGHT REGEX "^Copyright " LIMIT_COUNT 1)
if(NOT QEL_COPYRIGHT MATCHES "^Copyright [0-9, -]+ (.+)$")
  message(FATAL_ERROR "LICENSE has no line 'Copyright YEAR HOLDER'")
endif()
set(QEL_COMPANY "${CMAKE_MATCH_1}")

function(qel_windows_program_resources target)
  if(NOT WIN32)
    return()
  endif()
  cmake_parse_arguments(arg "" "DESCRIPTION" "" ${ARGN})
  set(QEL_RC_DESCRIPTION "${arg_DESCRIPTION}")
  get_target_property(name ${target} OUTPUT_NAME)
  if(NOT name)
    set(name ${target})
  endif()
  set(QEL_RC_NAME "${name}")
  set(QEL_RC_FILE_NAME "${name}.exe")
  set(QEL_RC_VERSION_DOTS "${PROJECT_VERSION_MAJOR}.${PROJECT_VERSION_MINOR}.${PROJECT_VERSION_PATCH}.0")
  set(QEL_RC_VERSION_COMMAS "${PROJECT_VERSION_MAJOR},${PROJECT_VERSION_MINOR},${PROJECT_VERSION_PATCH},0")
  set(dir ${CMAKE_CURRENT_BINARY_DIR}/${target}-resources)
  set(QEL_RC_MANIFEST "${dir}/${name}.exe.manifest")
  set(templates ${PROJECT_SOURCE_DIR}/packaging/windows)
  configure_file(${templates}/program.manifest.in ${QEL_RC_MANIFEST} @ONLY)
  configure_file(${templates}/program.rc.in ${dir}/${target}.rc @ONLY)
  target_sources(${target} PRIVATE ${dir}/${target}.rc)
  set_source_files_properties(${dir}/${target}.rc PROPERTIES OBJECT_DEPENDS ${QEL_RC_MANIFEST})
  # For the test that reads the resources back (tests/windows).
  set_target_properties(${target} PROPERTIES QEL_DESCRIPTION "${arg_DESCRIPTION}")
endfunction()
