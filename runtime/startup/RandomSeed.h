#pragma once

/// Seeds the C library's generators (`srand`, `seed48`, `initstate`/`setstate`) from
/// "/dev/urandom" (tests name a file of their own). When it cannot be read, seeds from
/// the time and the process id and says so at level 1. Called once by start-up on the
/// main thread.
void InitRandomSeed(const char* source = "/dev/urandom");
