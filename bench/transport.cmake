# Transfer packet and upload figures (small timing programs; they print, nothing is asserted).
#   transport_packet_bench   a packet with one 512 MiB attachment: write, read + extract, against a
#                            plain copy of the same bytes; peak resident memory of each step
#   transport_upload_bench   a 256 MiB packet posted by the worker thread against the curl program
#                            to the same loopback peer; liveness of the main thread meanwhile
if(TARGET velmora_transport)
    add_executable(transport_packet_bench ${CMAKE_CURRENT_LIST_DIR}/transport_packet.cpp)
    target_link_libraries(transport_packet_bench PRIVATE velmora_packet)

    find_package(PkgConfig QUIET)
    if(PkgConfig_FOUND)
        pkg_check_modules(BENCH_HTTPLIB QUIET IMPORTED_TARGET cpp-httplib)
    endif()
    if(BENCH_HTTPLIB_FOUND)
        add_executable(transport_upload_bench ${CMAKE_CURRENT_LIST_DIR}/transport_upload.cpp)
        target_link_libraries(transport_upload_bench PRIVATE velmora_transport
                                                             PkgConfig::BENCH_HTTPLIB)
    endif()
endif()
