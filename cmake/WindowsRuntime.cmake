# MinGW programs that do not use Qt carry the C and C++ runtime inside (-static), so that they run
# from any folder alone. Those linked with Qt use the runtime DLLs that Qt's own DLLs need, so that
# one copy of the C++ runtime runs in the process.
function(qel_static_runtime target)
  if(MINGW)
    target_link_options(${target} PRIVATE -static)
  endif()
endfunction()

# What a Qt program needs beside it on Windows, once Qt is found: QEL_WINDOWS_DLLS (Qt's DLLs in
# QT_COMPONENTS and the C++ runtime they were linked with), QEL_WINDOWS_PLATFORMS (the Windows
# platform plugin, for folder platforms/), QEL_WINDOWS_TEST_PLATFORMS (the offscreen one, which
# only the tests load, so it stays in the build) and QEL_WINDOWS_STYLES (folder styles/), as
# paths or generator expressions.
function(qel_windows_runtime_files)
  cmake_parse_arguments(arg "" "" "QT_COMPONENTS" ${ARGN})
  set(dlls)
  foreach(component IN LISTS arg_QT_COMPONENTS)
    list(APPEND dlls $<TARGET_FILE:Qt6::${component}>)
  endforeach()
  foreach(dll libstdc++-6.dll libgcc_s_seh-1.dll libwinpthread-1.dll)
    execute_process(COMMAND ${CMAKE_CXX_COMPILER} -print-file-name=${dll}
                    OUTPUT_VARIABLE path OUTPUT_STRIP_TRAILING_WHITESPACE)
    if(NOT IS_ABSOLUTE "${path}" OR NOT EXISTS "${path}")
      find_file(path ${dll} PATHS /usr/x86_64-w64-mingw32/lib NO_DEFAULT_PATH NO_CACHE REQUIRED)
    endif()
    list(APPEND dlls ${path})
  endforeach()
  set(styles)
  if(TARGET Qt6::QWindowsVistaStylePlugin)
    set(styles $<TARGET_FILE:Qt6::QWindowsVistaStylePlugin>)
  endif()
  set(QEL_WINDOWS_DLLS ${dlls} PARENT_SCOPE)
  set(QEL_WINDOWS_PLATFORMS $<TARGET_FILE:Qt6::QWindowsIntegrationPlugin> PARENT_SCOPE)
  set(QEL_WINDOWS_TEST_PLATFORMS $<TARGET_FILE:Qt6::QOffscreenIntegrationPlugin> PARENT_SCOPE)
  set(QEL_WINDOWS_STYLES ${styles} PARENT_SCOPE)
endfunction()

# Copies them beside the programs of the build (CMAKE_RUNTIME_OUTPUT_DIRECTORY), so that the
# window and its tests run there under Wine.
function(qel_copy_windows_runtime)
  qel_windows_runtime_files(QT_COMPONENTS ${ARGN})
  set(bin ${CMAKE_RUNTIME_OUTPUT_DIRECTORY})
  add_custom_target(qel_windows_runtime ALL
    COMMAND ${CMAKE_COMMAND} -E make_directory ${bin}/platforms ${bin}/styles
    COMMAND ${CMAKE_COMMAND} -E copy_if_different ${QEL_WINDOWS_DLLS} ${bin}
    COMMAND ${CMAKE_COMMAND} -E copy_if_different ${QEL_WINDOWS_PLATFORMS}
            ${QEL_WINDOWS_TEST_PLATFORMS} ${bin}/platforms
    COMMAND ${CMAKE_COMMAND} -E copy_if_different ${QEL_WINDOWS_STYLES} ${bin}/styles
    COMMENT "Copying Qt's DLLs and plugins beside the programs"
    VERBATIM)
endfunction()
