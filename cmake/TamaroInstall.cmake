# Where programs and the library are installed. The programs bind the library
# from their own folder, so every program lands beside it: in bin/ on Windows;
# elsewhere in lib/tamaro-header/, with a link in bin/ that puts the program on
# the PATH.
include(GNUInstallDirs)

if(WIN32)
  set(TAMARO_INSTALL_PROGRAMDIR ${CMAKE_INSTALL_BINDIR})
else()
  set(TAMARO_INSTALL_PROGRAMDIR ${CMAKE_INSTALL_LIBDIR}/tamaro-header)
endif()

# tamaro_install_program(target [component]): installs the program beside the
# library and, outside Windows, its link in bin/, both in the install component
# (the Debian package) named, by default the one named as the program. The
# link is made in the build tree and installed as a file, so it is listed in
# install_manifest.txt and removed with everything else.
function(tamaro_install_program target)
  set(component ${target})
  if(ARGC GREATER 1)
    set(component ${ARGV1})
  endif()
  install(TARGETS ${target} RUNTIME DESTINATION ${TAMARO_INSTALL_PROGRAMDIR} COMPONENT ${component})
  if(WIN32)
    return()
  endif()
  # Relative, so the link holds under any prefix and DESTDIR.
  file(RELATIVE_PATH to_programdir ${CMAKE_INSTALL_FULL_BINDIR} ${CMAKE_INSTALL_FULL_LIBDIR}/tamaro-header)
  set(link ${CMAKE_CURRENT_BINARY_DIR}/install-links/${target})
  file(MAKE_DIRECTORY ${CMAKE_CURRENT_BINARY_DIR}/install-links)
  file(CREATE_LINK ${to_programdir}/${target} ${link} SYMBOLIC)
  install(FILES ${link} DESTINATION ${CMAKE_INSTALL_BINDIR} COMPONENT ${component})
endfunction()
