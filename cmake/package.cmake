# The Debian package, made by `make package` (cpack -G DEB) from an installed tree with
# prefix /usr. dpkg-shlibdeps finds the shared libraries it depends on.
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME pixorel)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_PACKAGE_CONTACT "Pixorel developers <pixorel@example.org>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "catalogue printer for image files")
set(CPACK_PACKAGE_DESCRIPTION
    "Pixorel prints contact sheets of image files: many reduced images side by side,
each in a ruled frame with its name and details, as LaserJet PCL raster
graphics or as PostScript. PXR is a full-screen text-mode file selector in
which the files are tagged and printed; PXRINSTL edits the settings stored
inside PXR; RESBOX lists and changes resource files such as PXR.RES.
Formats: GIF, PCX, BMP, TIFF, PNG, JPEG, TGA, Netpbm, WebP, HEIF (HEIC)
and AVIF.")
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION graphics)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# Ghostscript shows and converts the PostScript pages; the CUPS client's lp prints them.
set(CPACK_DEBIAN_PACKAGE_SUGGESTS "ghostscript, cups-client")
set(CPACK_STRIP_FILES ON)
set(CPACK_INSTALL_DEFAULT_DIRECTORY_PERMISSIONS
    OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE WORLD_READ WORLD_EXECUTE)
include(CPack)
