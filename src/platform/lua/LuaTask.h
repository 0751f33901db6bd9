// Frame tasks written in Lua. A script starts one on a behaviour from a function; the function
// runs as a Lua coroutine, and what it yields says how long it waits:
//
//   nothing or nil            the next frame
//   a number                  that many seconds of scaled time
//   Engine.WaitForSeconds(s)  the same; Engine.WaitForSecondsRealtime(s) real time
//   an awaitable object       until it is done (a web request, an asset operation, another
//                             task's handle: any registered type marked Awaitable)
//
// The task ends with the function, with its behaviour (destroyed or deactivated), or with its
// environment. A Lua error inside it ends it and is reported with chunk and line.
#pragma once

#include "platform/engine/Task.h"
#include "platform/lua/LuaRef.h"

namespace Engine {

class Behaviour;

class LuaTask {
public:
    // An empty handle when `fn` is not a function of a live environment.
    static TaskHandle Start(Behaviour& owner, const LuaFunction& fn);
};

}  // namespace Engine
