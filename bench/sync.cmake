# Applying an answer that delivers large update packages: time against a plain copy of the same
# bytes, and the peak resident memory.
if(TARGET velmora_sync)
    add_executable(sync_bench ${CMAKE_CURRENT_LIST_DIR}/sync_apply.cpp)
    target_link_libraries(sync_bench PRIVATE velmora_sync Qt6::Core)
endif()

# An answer whose XML block is huge: time on the calling thread and peak memory.
if(TARGET velmora_sync)
    add_executable(sync_huge_xml_bench ${CMAKE_CURRENT_LIST_DIR}/sync_huge_xml.cpp)
    target_link_libraries(sync_huge_xml_bench PRIVATE velmora_sync Qt6::Core)
endif()
