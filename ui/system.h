// Process-wide services reached through the driver: the clocks and random numbers.
#pragma once

#include <cstdint>
#include <functional>

#include "ui/driver.h"

// Installs the driver that the framework uses; the caller keeps ownership.
void SetDriver(TDriver* driver);
TDriver* GetDriver();

// The time of day from the driver (midnight when no driver is installed).
TTimeOfDay GetTime();
// The driver's monotonic clock in milliseconds (0 when no driver is installed).
int64_t GetMonotonicMs();

// Seeds the pseudo-random generator from the driver's random source.
void Randomize();
// Seeds the generator with a fixed value.
void RandSeed(uint32_t seed);
// A uniform draw from 0 ... n - 1; 0 when n <= 0.
int Random(int n);

// Replaces the generator behind Random, for tests that need fixed draws; an empty function
// puts the generator back.
void SetRandomOverride(std::function<int(int)> draw);
