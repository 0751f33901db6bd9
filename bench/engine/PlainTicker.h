// The peer of the engine benchmark: an object with one virtual hook, defined out of line so that
// a loop calling it pays a real call, as the engine's loop over components does.
#pragma once

#include <memory>

struct PlainTicker {
    virtual ~PlainTicker();
    virtual void Update();
    long long ticks = 0;
};

std::unique_ptr<PlainTicker> MakePlainTicker();
