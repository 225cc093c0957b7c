# Debian's build flags for the programs that get packaged: with QEL_DEBIAN_BUILD_FLAGS on, the
# compile and link options of `dpkg-buildflags` with all of Debian's hardening (stack protector,
# _FORTIFY_SOURCE, format checks, read-only relocations bound at start) join every target, and
# programs are linked as position-independent executables. The build type keeps choosing the
# optimisation level and debug information. DEB_BUILD_MAINT_OPTIONS and DEB_*FLAGS_APPEND in the
# environment still apply, as for any Debian package.
option(QEL_DEBIAN_BUILD_FLAGS "Build with Debian's hardening flags (dpkg-buildflags)" OFF)

if(QEL_DEBIAN_BUILD_FLAGS)
  find_program(QEL_DPKG_BUILDFLAGS dpkg-buildflags REQUIRED)
  set(maint_options "$ENV{DEB_BUILD_MAINT_OPTIONS}")
  if(maint_options STREQUAL "")
    set(maint_options "hardening=+all")
  endif()
  foreach(kind CPPFLAGS CXXFLAGS LDFLAGS)
    execute_process(
      COMMAND ${CMAKE_COMMAND} -E env "DEB_BUILD_MAINT_OPTIONS=${maint_options}"
              ${QEL_DPKG_BUILDFLAGS} --get ${kind}
      WORKING_DIRECTORY ${PROJECT_SOURCE_DIR}
      OUTPUT_VARIABLE flags OUTPUT_STRIP_TRAILING_WHITESPACE
      COMMAND_ERROR_IS_FATAL ANY)
    separate_arguments(flags UNIX_COMMAND "${flags}")
    list(FILTER flags EXCLUDE REGEX "^(-g|-O.*)$")
    set(QEL_DEBIAN_${kind} ${flags})
  endforeach()
  add_compile_options(${QEL_DEBIAN_CPPFLAGS} ${QEL_DEBIAN_CXXFLAGS})
  add_link_options(${QEL_DEBIAN_LDFLAGS})

  include(CheckPIESupported)
  check_pie_supported(LANGUAGES CXX)
  set(CMAKE_POSITION_INDEPENDENT_CODE ON)
  message(STATUS "Debian build flags: ${QEL_DEBIAN_CPPFLAGS};${QEL_DEBIAN_CXXFLAGS};${QEL_DEBIAN_LDFLAGS}; PIE")
endif()
