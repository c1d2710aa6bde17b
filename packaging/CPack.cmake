# The Debian package: `cpack -G DEB` in a build directory (or `cmake --build B --target
# package`). Library dependencies come from dpkg-shlibdeps (libqt6gui6 carries the X11
# platform plugin); what the program loads at run time without linking it (the Wayland
# platform plugin, the sound and keyring services, the fonts the layout is measured in)
# is recommended.
include(${CMAKE_CURRENT_LIST_DIR}/Maintainer.cmake)
set(CPACK_PACKAGE_NAME lotsentry)
set(CPACK_PACKAGE_VENDOR "lotsentry developers")
set(CPACK_PACKAGE_CONTACT "${LOTSENTRY_MAINTAINER}")
set(CPACK_DEBIAN_PACKAGE_MAINTAINER "${LOTSENTRY_MAINTAINER}")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "Auction watch list, bidding and sniping on the site's own clock")
# Lines of at most 80 characters, as the package's description is shown.
set(CPACK_PACKAGE_DESCRIPTION "lotsentry watches up to 100 online auctions, bids at once or snipes (sends
the bid by itself seconds before the end, on the site's own clock), follows
the user's own listings and bids, and keeps monthly logs of snipes and ended
auctions. lotsentry-site, the sandbox auction site, is included for practice
and testing.")
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_INSTALL_DIRECTORY lotsentry)
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_GENERATOR DEB)
set(CPACK_SOURCE_GENERATOR "")

set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION net)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS
  "qt6-wayland, fonts-liberation, libcanberra-pulse, sound-theme-freedesktop, gnome-keyring | keepassxc | kwalletmanager, xdg-utils")
set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION ON)

include(CPack)
