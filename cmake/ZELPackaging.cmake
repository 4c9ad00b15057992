# CPack: `make package` (best in a build tree configured with
# -DCMAKE_INSTALL_PREFIX=/usr, as the top Makefile's target does) writes two
# Debian packages, zel (tools,
# thumbnailer, module, shared libraries, data, man pages, completion) and
# zel-dev (headers, CMake package, pkg-config files, the libraries' .so
# links). The runtime is everything installed without a component.
set(ZEL_PACKAGE_MAINTAINER "ZEL developers <zel@example.org>" CACHE STRING
  "Maintainer named in the Debian packages")

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME zel)
set(CPACK_PACKAGE_VENDOR "The ZEL developers")
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
# A Debian package installs into /usr, whatever prefix the tree was
# configured for. The libraries stay in lib/ (not lib/<triplet>): libtessa
# finds its codec texts in ../share/zel beside itself.
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_DEB_COMPONENT_INSTALL ON)
set(CPACK_COMPONENTS_ALL Unspecified dev)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_MAINTAINER ${ZEL_PACKAGE_MAINTAINER})
set(CPACK_DEBIAN_PACKAGE_HOMEPAGE "")
# Dependencies of the binaries as dpkg-shlibdeps finds them; a shlibs file
# for the shared libraries, so that other packages can depend on them.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_GENERATE_SHLIBS ON)
set(CPACK_DEBIAN_PACKAGE_GENERATE_SHLIBS_POLICY ">=")
set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION ON)

set(CPACK_DEBIAN_UNSPECIFIED_PACKAGE_NAME zel)
set(CPACK_DEBIAN_UNSPECIFIED_PACKAGE_SECTION graphics)
set(CPACK_DEBIAN_UNSPECIFIED_PACKAGE_RECOMMENDS "shared-mime-info")
set(CPACK_DEBIAN_UNSPECIFIED_PACKAGE_CONTROL_EXTRA
  ${PROJECT_SOURCE_DIR}/packaging/postinst ${PROJECT_SOURCE_DIR}/packaging/postrm
  ${PROJECT_SOURCE_DIR}/packaging/triggers)
# The first line of a description is its synopsis.
set(CPACK_DEBIAN_UNSPECIFIED_DESCRIPTION
  "tools, thumbnailer and libraries for ZEL packages
The zel tool reads, writes and inspects ZEL packages (design documents
packed as a ZIP archive behind a text header) and converts the images
they hold; zel-thumbnailer gives file managers their thumbnails. Also
here are the shell module and the shared libraries libzelcore,
libzeltoolkit and libtessa.")

set(CPACK_DEBIAN_DEV_PACKAGE_NAME zel-dev)
set(CPACK_DEBIAN_DEV_PACKAGE_SECTION libdevel)
set(CPACK_DEBIAN_DEV_PACKAGE_DEPENDS
  "zel (= ${PROJECT_VERSION}), libexpat1-dev, zlib1g-dev, libpng-dev, libjpeg-dev, libgif-dev, uuid-dev, pkg-config")
set(CPACK_DEBIAN_DEV_DESCRIPTION
  "development files for the ZEL package and imaging libraries
Headers, CMake package and pkg-config files for building programs that
read and write ZEL packages with libzeltoolkit and libzelcore, and
images with libtessa: find_package(ZEL) gives ZEL::Core, ZEL::Toolkit
and ZEL::Tessa; pkg-config knows zelcore, zeltoolkit and tessa.")

include(CPack)
