# The support system's online exchange with large files: the longest gap between ticks of a 5 ms
# timer on the main thread, phase by phase (support_exchange_bench; a peer on 127.0.0.1).
if(TARGET velmora_sync AND TARGET velmora_sync_test_kit)
    add_executable(support_exchange_bench ${CMAKE_CURRENT_LIST_DIR}/support_exchange.cpp)
    target_link_libraries(support_exchange_bench PRIVATE velmora_sync velmora_sync_test_kit
                                                         velmora_test_support Qt6::Core)
endif()
