#pragma once

namespace movra {

// Platform-specific steps. On the desktop there is nothing to do for any of them.
class PlatformAdapter
{
public:
    virtual ~PlatformAdapter() = default;
    static PlatformAdapter& getInstance();

    // A web build forgets the saved sign-in options here; the desktop keeps none.
    virtual void clearSavedSignInOptions() {}
};

} // namespace movra
