# The Debian packages, made by CPack from one build (scripts/package.sh):
#   tamaro         the command-line tool and the library both programs bind;
#   tamaro-header  the window, its desktop entry, icons and AppStream file.
# Each install() rule names its package as its COMPONENT. The version is the
# project's (project(VERSION)); the release date is TAMARO_RELEASE_DATE.

# Where the project is found; the AppStream file names it and its screenshots.
set(TAMARO_HOMEPAGE "https://tamaro-header.example.org" CACHE STRING
  "The project's home page, named by the packages and the AppStream file")
set(TAMARO_SCREENSHOT_URL "${TAMARO_HOMEPAGE}/docs" CACHE STRING
  "Where the AppStream file finds the pictures of docs/*.png, by their file names")
set(TAMARO_MAINTAINER "Tamaro Header developers <maintainers@tamaro-header.example.org>" CACHE STRING
  "The packages' Maintainer field")

if(NOT UNIX OR APPLE)
  return()
endif()

# The copyright and changelog files Debian asks of every package, in each
# package's own folder in share/doc. The changelog's one entry is this
# release, dated in the form Debian's changelogs take, and compressed as
# Debian wants it: the most, with no name or time inside.
execute_process(COMMAND env LC_ALL=C date -u -R -d "${TAMARO_RELEASE_DATE} 12:00:00"
  OUTPUT_VARIABLE TAMARO_RELEASE_DATE_RFC2822 OUTPUT_STRIP_TRAILING_WHITESPACE COMMAND_ERROR_IS_FATAL ANY)
set(doc ${CMAKE_BINARY_DIR}/packaging)
configure_file(${PROJECT_SOURCE_DIR}/packaging/changelog.in ${doc}/changelog @ONLY)
execute_process(COMMAND gzip -9nf ${doc}/changelog COMMAND_ERROR_IS_FATAL ANY)
foreach(package tamaro tamaro-header)
  install(FILES ${PROJECT_SOURCE_DIR}/packaging/copyright ${doc}/changelog.gz
    DESTINATION ${CMAKE_INSTALL_DATADIR}/doc/${package} COMPONENT ${package})
endforeach()

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME tamaro-header)
set(CPACK_PACKAGE_VENDOR "Tamaro Header developers")
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_CONTACT "${TAMARO_MAINTAINER}")
set(CPACK_PACKAGE_HOMEPAGE_URL "${TAMARO_HOMEPAGE}")
set(CPACK_PACKAGING_INSTALL_PREFIX ${CMAKE_INSTALL_PREFIX})
set(CPACK_STRIP_FILES ON)
# Folders as Debian wants them, whatever the umask of the build.
set(CPACK_INSTALL_DEFAULT_DIRECTORY_PERMISSIONS
  OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE WORLD_READ WORLD_EXECUTE)

# One package per component, named after it: tamaro_1.0.0_amd64.deb.
set(CPACK_DEB_COMPONENT_INSTALL ON)
# The library is always built, and packaged in tamaro; a build without the
# window makes no tamaro-header.
set(CPACK_COMPONENTS_ALL tamaro)
if(TAMARO_BUILD_GUI)
  list(APPEND CPACK_COMPONENTS_ALL tamaro-header)
endif()
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_MAINTAINER "${TAMARO_MAINTAINER}")
set(CPACK_DEBIAN_PACKAGE_SECTION utils)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_SOURCE tamaro-header)
# The libraries each package's programs link, as dpkg-shlibdeps finds them.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)

set(CPACK_DEBIAN_TAMARO_PACKAGE_NAME tamaro)
# libarchive and libcrypto are bound at their first use (core/source/LazyLibrary),
# which dpkg-shlibdeps cannot see: archives, digests and DATs need them.
set(CPACK_DEBIAN_TAMARO_PACKAGE_DEPENDS "libarchive13, libssl3")
set(CPACK_COMPONENT_TAMARO_DESCRIPTION "header tool for Virtual Boy ROM images
The tamaro command reads, checks and changes the 32-byte header of Virtual
Boy ROM images (*.vb): the title in ASCII or half-width katakana, the maker
code, the game ID and the version. It suits build pipelines and collections:
it prints a header as text or JSON, checks it for faults, renames images
after their titles, matches them against DAT files, pads and trims images,
and makes and applies IPS, UPS and BPS patches. It reads images in folders
and in .zip, .7z and .gz archives.
.
This package also holds libTamaro, the library that reads, writes and
checksums the images for both tamaro and the window, tamaro-header.")

set(CPACK_DEBIAN_TAMARO-HEADER_PACKAGE_NAME tamaro-header)
# The window binds the library of the same build.
set(CPACK_COMPONENT_TAMARO-HEADER_DEPENDS tamaro)
set(CPACK_DEBIAN_ENABLE_COMPONENT_DEPENDS ON)
# Katakana titles are drawn in IPAGothic when it is installed.
set(CPACK_DEBIAN_TAMARO-HEADER_PACKAGE_RECOMMENDS fonts-ipafont-gothic)
set(CPACK_COMPONENT_TAMARO-HEADER_DESCRIPTION "view and edit the header of Virtual Boy ROM images
Tamaro Header is a window for the 32-byte header of Virtual Boy ROM images
(*.vb): the title, in ASCII or half-width katakana with its romaji reading,
the maker, the game ID and the version. Titles can be typed on a katakana
keyboard of its own. It opens images from the desktop, from archives and by
dropping them on the window, shows a whole folder of images as a table
matched against DAT files, and starts an image in an emulator.")

include(CPack)
