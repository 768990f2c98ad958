#pragma once

/// Writes a short usage text to standard output. Nothing calls it: `--help` prints the
/// full option table instead.
void PrintHelp();
