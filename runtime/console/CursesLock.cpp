/*
 * Holds the shared curses mutex, which the first call constructs.
 */
#include "runtime/console/CursesLock.h"

boost::mutex& CursesLock() {
  static boost::mutex lock;
  return lock;
}
