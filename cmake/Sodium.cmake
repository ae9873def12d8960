# libsodium (signatures of update packages, staff passwords), found once for the whole build through
# pkg-config. Use the imported target PkgConfig::SODIUM.
if(NOT TARGET PkgConfig::SODIUM)
    find_package(PkgConfig REQUIRED)
    pkg_check_modules(SODIUM REQUIRED IMPORTED_TARGET GLOBAL libsodium)
endif()
