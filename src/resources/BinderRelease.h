// How a binder lets go of its requester name: through the resources manager when there is one
// (its cache holds entries under the name too), else straight at the asset bundle manager, so a
// binder destroyed while the engine shuts down does not create a manager just to release.
#pragma once

#include <string>

namespace Tovela {

class BinderRelease {
public:
    static void Release(const std::string& requesterName);
};

}  // namespace Tovela
