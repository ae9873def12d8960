# cmake --install into a fresh folder writes conf.ini with the launcher's program, the version and
# the support server's addresses; over an existing conf.ini it only appends the keys it lacks.
# Called by ctest with -DBUILD=<build folder> -DWORK=<scratch folder> -DVERSION=... -DSYNC=...
# -DFORM=...
function(install_into prefix)
    execute_process(COMMAND ${CMAKE_COMMAND} --install "${BUILD}" --prefix "${prefix}"
                    RESULT_VARIABLE status OUTPUT_VARIABLE output ERROR_VARIABLE output)
    if(NOT status EQUAL 0)
        message(FATAL_ERROR "cmake --install failed:\n${output}")
    endif()
endfunction()

# Compared byte for byte (file(READ) as text would drop carriage returns).
function(expect_file path expected)
    file(READ "${path}" actual HEX)
    string(HEX "${expected}" wanted)
    if(NOT actual STREQUAL wanted)
        file(READ "${path}" text)
        message(FATAL_ERROR "${path} holds\n[${text}]\n(${actual})\nexpected\n[${expected}]\n(${wanted})")
    endif()
endfunction()

file(REMOVE_RECURSE "${WORK}")
set(prefix "${WORK}/appdir")
install_into("${prefix}")
expect_file("${prefix}/conf.ini"
            "ApplicationVersion=${VERSION}\nExeName=velmora\nSyncURL=${SYNC}\nWebFormURL=${FORM}\n")

# A conf.ini the installation has lived with: its values stay, line ends included.
file(WRITE "${prefix}/conf.ini" "ApplicationVersion=1.3\r\nSyncURL=http://vendor.example/sync")
install_into("${prefix}")
expect_file("${prefix}/conf.ini"
            "ApplicationVersion=1.3\r\nSyncURL=http://vendor.example/sync\nExeName=velmora\nWebFormURL=${FORM}\n")
install_into("${prefix}")
expect_file("${prefix}/conf.ini"
            "ApplicationVersion=1.3\r\nSyncURL=http://vendor.example/sync\nExeName=velmora\nWebFormURL=${FORM}\n")
file(REMOVE_RECURSE "${WORK}")
