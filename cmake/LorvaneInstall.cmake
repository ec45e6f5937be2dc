# Installation for one user, without root: cmake --install <build folder> --prefix ~/.local
#
#   <prefix>/lib/lorvane/                    the three programs, AppResources.rcc and InstallManifest.txt
#   <prefix>/lib/lorvane/help/               the help pages
#   <prefix>/bin/lorvane                     a link to the program, for starting it by name
#   <prefix>/share/applications/lorvane.desktop
#   <prefix>/share/icons/hicolor/<N>x<N>/apps/lorvane.png
#
# InstallManifest.txt lists every file this installation placed and every folder it made, relative
# to the prefix; the uninstaller deletes what it lists and nothing else. Every install rule of Lorvane
# lives in this file, between the first and the last step below, so that the list is complete.
include(GNUInstallDirs)

set(LORVANE_PROGRAM_DIR ${CMAKE_INSTALL_LIBDIR}/lorvane)
set(lorvane_bin_dir ${CMAKE_INSTALL_BINDIR})
set(lorvane_applications_dir ${CMAKE_INSTALL_DATADIR}/applications)
set(lorvane_icons_dir ${CMAKE_INSTALL_DATADIR}/icons)
set(lorvane_icon_sizes 16 24 32 48 64 128 256)
foreach(dir IN ITEMS LORVANE_PROGRAM_DIR lorvane_bin_dir lorvane_applications_dir lorvane_icons_dir)
  if(IS_ABSOLUTE "${${dir}}")
    message(FATAL_ERROR "Lorvane installs below its prefix only: ${${dir}} is an absolute folder")
  endif()
endforeach()

# The folders the rules below install into; those that do not exist yet are made by the installation.
set(lorvane_install_dirs ${LORVANE_PROGRAM_DIR} ${LORVANE_PROGRAM_DIR}/help ${lorvane_bin_dir}
  ${lorvane_applications_dir})
foreach(size IN LISTS lorvane_icon_sizes)
  list(APPEND lorvane_install_dirs ${lorvane_icons_dir}/hicolor/${size}x${size}/apps)
endforeach()

set(lorvane_install_steps ${CMAKE_CURRENT_LIST_DIR}/InstallSteps.cmake)
install(CODE "
include(\"${lorvane_install_steps}\")
set(LORVANE_PROGRAM_DIR \"${LORVANE_PROGRAM_DIR}\")
lorvane_install_begin(\"${lorvane_install_dirs}\")
")

install(TARGETS Lorvane LorvaneDBInit uninstall RUNTIME DESTINATION ${LORVANE_PROGRAM_DIR})
install(FILES ${CMAKE_BINARY_DIR}/bin/AppResources.rcc DESTINATION ${LORVANE_PROGRAM_DIR})
file(GLOB lorvane_help_pages ${PROJECT_SOURCE_DIR}/resources/help/*.html)
install(FILES ${lorvane_help_pages} DESTINATION ${LORVANE_PROGRAM_DIR}/help)
foreach(size IN LISTS lorvane_icon_sizes)
  install(FILES ${PROJECT_SOURCE_DIR}/resources/icons/hicolor/${size}x${size}/apps/lorvane.png
    DESTINATION ${lorvane_icons_dir}/hicolor/${size}x${size}/apps)
endforeach()
# The desktop entry names the installed program, so it is written when the prefix is known.
install(CODE "
lorvane_install_desktop_entry(\"${PROJECT_SOURCE_DIR}/resources/lorvane.desktop.in\"
  \"${CMAKE_BINARY_DIR}/lorvane.desktop\" \"${lorvane_applications_dir}\")
")

# "lorvane" where the user's shell looks for programs: a relative link, so the installation can move
# (the program finds its folder through the link's target).
file(RELATIVE_PATH lorvane_launcher_target "/${lorvane_bin_dir}" "/${LORVANE_PROGRAM_DIR}/Lorvane")
install(CODE "lorvane_install_link(\"${lorvane_launcher_target}\" \"${lorvane_bin_dir}/lorvane\")")

install(CODE "lorvane_install_end()")
