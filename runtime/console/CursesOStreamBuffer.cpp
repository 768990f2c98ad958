/*
 * Prints each character under the lock without refreshing; the console's next key read brings it
 * to the screen.
 */
#include "runtime/console/CursesOStreamBuffer.h"

#include "runtime/console/CursesLock.h"

#include <curses.h>

CursesOStreamBuffer::int_type CursesOStreamBuffer::overflow(int_type c) {
  if (!traits_type::eq_int_type(c, traits_type::eof())) {
    boost::mutex::scoped_lock lock(CursesLock());
    printw("%c", traits_type::to_char_type(c));
  }
  return c;
}
