#pragma once

#include <boost/thread/mutex.hpp>

/// The one lock around every curses call. Curses is not thread-safe, and with the
/// console on, the perception, action and main threads log through it while the
/// console thread reads keys. Never held while waiting for a key.
boost::mutex& CursesLock();
