// The errors of the book's file access. None is handled by the engine: each
// ends the process with the uncaught-error report and status 1.
#pragma once

#include "common/errors.hpp"

namespace hashbook {

// The file does not exist (or its folder does not).
class name_error final : public errors::engine_error {
public:
    using engine_error::engine_error;
    const char* full_name() const noexcept override { return "NAME_ERROR"; }
};

// The file exists but cannot be opened or created.
class use_error final : public errors::engine_error {
public:
    using engine_error::engine_error;
    const char* full_name() const noexcept override { return "USE_ERROR"; }
};

// The file ends between two elements before all of them were read.
class end_error final : public errors::engine_error {
public:
    using engine_error::engine_error;
    const char* full_name() const noexcept override { return "END_ERROR"; }
};

// The file ends inside an element.
class data_error final : public errors::engine_error {
public:
    using engine_error::engine_error;
    const char* full_name() const noexcept override { return "DATA_ERROR"; }
};

// A read or a write did not complete.
class device_error final : public errors::engine_error {
public:
    using engine_error::engine_error;
    const char* full_name() const noexcept override { return "DEVICE_ERROR"; }
};

}  // namespace hashbook
