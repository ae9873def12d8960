# libzip, found once for the whole build through pkg-config (libzip's own CMake package refers to
# tools Debian does not ship). Use the imported target PkgConfig::LIBZIP.
if(NOT TARGET PkgConfig::LIBZIP)
    find_package(PkgConfig REQUIRED)
    pkg_check_modules(LIBZIP REQUIRED IMPORTED_TARGET GLOBAL libzip)
endif()
