# The key that test programs, benchmarks and fuzz targets install with (TestUpdateKey.h), for every
# build that has any of them; included by the top CMakeLists.txt.
add_library(velmora_test_update_key STATIC ${CMAKE_CURRENT_LIST_DIR}/TestUpdateKey.cpp
                                           ${CMAKE_CURRENT_LIST_DIR}/TestUpdateKey.h)
target_include_directories(velmora_test_update_key PUBLIC ${PROJECT_SOURCE_DIR}/src
                                                          ${PROJECT_SOURCE_DIR}/tests)
target_link_libraries(velmora_test_update_key PUBLIC velmora_common Qt6::Core
                                              PRIVATE PkgConfig::SODIUM)
