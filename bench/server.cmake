# The support server's exchanges per second and their latency with 1, 8 and 32 concurrent clients
# doing whole exchanges, on SQLite and on PostgreSQL (a cluster of its own), against the same HTTP
# library answering a fixed byte string (server_exchange_bench).
if(TARGET velmora_server AND TARGET velmora_server_test_kit)
    add_executable(server_exchange_bench ${CMAKE_CURRENT_LIST_DIR}/server_exchange.cpp)
    target_link_libraries(server_exchange_bench PRIVATE velmora_server velmora_server_test_kit
                                                        Qt6::Core)
endif()
