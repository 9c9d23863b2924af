#include "ui/system.h"

namespace {

TDriver* gDriver = nullptr;
uint64_t gRandState = 0x9E3779B97F4A7C15ull;
std::function<int(int)> gRandomOverride;

// xorshift64*: small, fast and good enough for shuffles.
uint32_t NextRandom() {
  gRandState ^= gRandState >> 12;
  gRandState ^= gRandState << 25;
  gRandState ^= gRandState >> 27;
  return static_cast<uint32_t>((gRandState * 0x2545F4914F6CDD1Dull) >> 32);
}

}  // namespace

void SetDriver(TDriver* driver) {
  gDriver = driver;
}
TDriver* GetDriver() {
  return gDriver;
}

TTimeOfDay GetTime() {
  return gDriver ? gDriver->GetTime() : TTimeOfDay{};
}

int64_t GetMonotonicMs() {
  return gDriver ? gDriver->GetMonotonicMs() : 0;
}

void RandSeed(uint32_t seed) {
  // Spread the seed over the 64-bit state; the state must never be zero.
  gRandState = (static_cast<uint64_t>(seed) << 32 | (seed ^ 0xA5A5A5A5u)) ^ 0x9E3779B97F4A7C15ull;
  if (gRandState == 0) gRandState = 1;
  NextRandom();
}

void Randomize() {
  RandSeed(gDriver ? gDriver->GetRandomSeed() : 0);
}

void SetRandomOverride(std::function<int(int)> draw) {
  gRandomOverride = std::move(draw);
}

int Random(int n) {
  if (n <= 0) return 0;
  if (gRandomOverride) return gRandomOverride(n);
  // Multiply-shift maps 32 random bits onto 0 ... n - 1 without a modulo.
  return static_cast<int>((static_cast<uint64_t>(NextRandom()) * static_cast<uint32_t>(n)) >> 32);
}
