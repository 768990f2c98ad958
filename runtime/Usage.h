#pragma once

/// Writes a short usage text to standard output. Kept for operators who want the
/// terse form; `--help` prints the full option table instead.
void PrintHelp();
