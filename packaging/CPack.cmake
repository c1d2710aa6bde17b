# The Debian package: `cpack -G DEB` in a build directory (or `cmake --build B --target
# package`). Library dependencies come from dpkg-shlibdeps; what the program loads at run
# time without linking it (the Qt platform plugins, the sound and keyring services, the
# fonts the layout is measured in) is listed.
set(CPACK_PACKAGE_NAME lotsentry)
set(CPACK_PACKAGE_VENDOR "lotsentry developers")
set(CPACK_PACKAGE_CONTACT "lotsentry developers <lotsentry@localhost>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "Auction watch list, bidding and sniping on the site's own clock")
set(CPACK_PACKAGE_DESCRIPTION
  "lotsentry watches up to 100 online auctions, bids at once or snipes (sends the bid by itself seconds before the end, on the site's own clock), follows the user's own listings and bids, and keeps monthly logs of snipes and ended auctions. lotsentry-site, the sandbox auction site, is included for practice and testing.")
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
set(CPACK_DEBIAN_PACKAGE_DEPENDS "qt6-qpa-plugins")
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS
  "fonts-liberation, libcanberra-pulse, sound-theme-freedesktop, gnome-keyring | keepassxc | kwalletmanager, xdg-utils")
set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION ON)

include(CPack)
