#pragma once

#include <cstdlib>
#include <memory>

// A reply of the X server as xcb hands it over, malloc'ed, freed with free()
// when it goes.
struct XcbReplyFree
{
    void operator()(void *reply) const { std::free(reply); }
};
template <typename T> using XcbReply = std::unique_ptr<T, XcbReplyFree>;
