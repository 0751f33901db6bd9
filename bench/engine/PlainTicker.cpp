/*
 * Counts calls in ticks and returns heap instances the caller owns.
 */
#include "engine/PlainTicker.h"

PlainTicker::~PlainTicker() = default;

void PlainTicker::Update() { ++ticks; }

std::unique_ptr<PlainTicker> MakePlainTicker() { return std::make_unique<PlainTicker>(); }
