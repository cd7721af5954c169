#pragma once

namespace nimbral {

// The engine's video output as the video stage sees it; the engine's implementation decides what it
// carries (for libmpv, the core handle that the render item draws from).
class VideoOutput {
public:
    virtual ~VideoOutput() = default;
};

} // namespace nimbral
