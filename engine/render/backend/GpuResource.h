#pragma once

#include <cstdint>
#include <memory>

namespace engine {

// What a backend keeps on the graphics device for a mesh or a texture. The engine object owns it
// (so it goes when the object goes) but only the backend that made it knows what is inside;
// a resource made by another backend (an earlier context) is simply replaced.
class GpuResource {
public:
    virtual ~GpuResource() = default;
    uint64_t owner = 0;    // serial number of the backend that made it (addresses get reused)
    uint64_t version = 0;  // the object's version it was uploaded from
};

// The slot a mesh or texture offers to backends.
class GpuSlot {
public:
    std::unique_ptr<GpuResource>& Get() const { return _resource; }

private:
    mutable std::unique_ptr<GpuResource> _resource;
};

}  // namespace engine
