#include "widgets/DoFly.h"

void DoFly::DoFlyTest() {
    // A flight may set off script code that edits the list: walk a copy.
    auto entries = dotest;
    for (auto& entry : entries)
        if (entry) entry->Fly();
}
