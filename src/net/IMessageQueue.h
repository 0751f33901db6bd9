// The hand-off of messages between one producing and one consuming thread (socket worker and
// main thread). Implemented by MessageQueue.
#pragma once

#include <vector>

#include "net/ByteArray.h"

namespace Tovela {

class IMessageQueue {
public:
    virtual ~IMessageQueue() = default;
    virtual void Add(ByteArray o) = 0;
    virtual void Add(int code, ByteArray o) = 0;
    virtual void MoveTo(std::vector<ByteArray>& bytesList) = 0;
    virtual void MoveTo(std::vector<int>& codeList, std::vector<ByteArray>& bytesList) = 0;
    virtual bool Empty() = 0;
    virtual void Dispose() = 0;
};

}  // namespace Tovela
