// loaded_resources.h: the handles of loaded resources (menus, icons). A
// handle is a base plus the resource's place among those of its kind loaded
// so far, so loading the same resource again gives the same handle.
#pragma once

#include "platform/win16.h"

#include <vector>

namespace win16u {

template <class Def> class LoadedResources {
  public:
    explicit LoadedResources(HANDLE base) : base_(base) {}

    HANDLE HandleOf(const Def *def) {
        for (size_t i = 0; i < defs_.size(); ++i)
            if (defs_[i] == def)
                return static_cast<HANDLE>(base_ + i);
        defs_.push_back(def);
        return static_cast<HANDLE>(base_ + defs_.size() - 1);
    }

    // The resource of a handle; null for a handle that no load gave.
    const Def *DefOf(HANDLE handle) const {
        if (handle < base_ || handle - base_ >= static_cast<int>(defs_.size()))
            return nullptr;
        return defs_[handle - base_];
    }

  private:
    HANDLE base_;
    std::vector<const Def *> defs_;
};

} // namespace win16u
