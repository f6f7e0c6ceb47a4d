// A pointer that hands its object to a procedure when it goes out of scope.
#pragma once

#include <memory>

namespace ovx {

template <auto release>
struct Releaser {
    void operator()(auto* object) const { release(object); }
};

template <class Object, auto release>
using Owner = std::unique_ptr<Object, Releaser<release>>;

}  // namespace ovx
