# MinGW programs that do not use Qt carry the C and C++ runtime inside (-static), so that they run
# from any folder alone. Those linked with Qt use the runtime DLLs that Qt's own DLLs need, so that
# one copy of the C++ runtime runs in the process.
function(qel_static_runtime target)
  if(MINGW)
    target_link_options(${target} PRIVATE -static)
  endif()
endfunction()
