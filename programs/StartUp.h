#pragma once

/// The start-up every program runs from its main: seed, enable the program's log
/// levels, build the player, read the options, point the log where asked, connect,
/// then play or train. Returns the exit status: 0 for a normal end, help and
/// version; 1 for a failed start, whose reason is on standard error.
int RunVendrik(int argc, char** argv);
