#pragma once

#include "core/error/error.hpp"

namespace tessaryn::platform {

// A running capture stream; destroying it stops the capture.
class AudioStream {
public:
    virtual ~AudioStream() = default;
};

}
