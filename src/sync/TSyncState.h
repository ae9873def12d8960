#pragma once

#include <cstdint>

// The states of the exchange with the support server. They stay plain integers: the state object
// holds one, and "LastSMState" of "sini.dat" stores it as a number.
namespace TSyncState {
enum : int32_t {
    // Nothing pending: a fully applied answer, or a fresh installation.
    Idle = 0,
    // An exchange is due (asked for, or an online exchange was cut off by the program's end).
    Required = 1,
    // An offline request file has been written; its answer file is awaited.
    AwaitingAnswer = 2,
    // An online exchange is running.
    Running = 3,
};
} // namespace TSyncState
