// Everything the other modules use of the protocol module: its state, the
// reader, the log and the console.
#pragma once

#include "protocol/console.hpp"
#include "protocol/log.hpp"
#include "protocol/number.hpp"
#include "protocol/reader.hpp"
#include "protocol/state.hpp"
