// A shader as the content names it. Nothing is compiled or drawn, so every name resolves: the
// object only carries the name, which materials and tests read back.
#pragma once

#include <memory>
#include <string>

#include "platform/engine/Object.h"

namespace Engine {

class Shader : public Object {
public:
    Shader() = default;
    // One shared object per name for the life of the process.
    static std::shared_ptr<Shader> Find(const std::string& name);
};

}  // namespace Engine
