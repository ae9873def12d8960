# The check of VELMORA_UPDATE_PUBLIC_KEY, the public key of the vendor's update signatures that
# both programs are built with: empty (a build that does not verify), or the 32 bytes of an
# Ed25519 key in standard base64 as velmora-server keygen prints it. Anything else stops the
# configuration, so that a mistyped key never turns into a program that trusts nothing or
# everything. Included by the top CMakeLists.txt; also runs on its own, as the tests run it:
#   cmake -DVELMORA_UPDATE_PUBLIC_KEY=... -P cmake/UpdateKey.cmake
function(velmora_check_update_key key)
    if(key STREQUAL "")
        return()
    endif()
    string(LENGTH "${key}" length)
    # 32 bytes are 43 letters of base64, the last one with its two spare bits zero, and one "=".
    if(NOT length EQUAL 44 OR NOT key MATCHES "^[A-Za-z0-9+/]+[AEIMQUYcgkosw048]=$")
        message(FATAL_ERROR "VELMORA_UPDATE_PUBLIC_KEY is not a public key: it must be the 32 "
                            "bytes of an Ed25519 key in standard base64 (44 characters, ending "
                            "in \"=\"), as velmora-server keygen prints it; got \"${key}\"")
    endif()
endfunction()

velmora_check_update_key("${VELMORA_UPDATE_PUBLIC_KEY}")
