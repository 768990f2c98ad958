#include "runtime/console/NcursesWindow.h"

#include "runtime/console/CursesLock.h"
#include "runtime/console/CursesOStreamBuffer.h"

#include <curses.h>

std::ostream& InitNcursesWindow() {
  // Log lines may arrive from any thread until the process ends, so neither object
  // is ever destroyed.
  static CursesOStreamBuffer* buffer = new CursesOStreamBuffer();
  static std::ostream* stream = new std::ostream(buffer);
  boost::mutex::scoped_lock lock(CursesLock());
  initscr();
  scrollok(stdscr, TRUE);
  raw();
  keypad(stdscr, TRUE);
  noecho();
  return *stream;
}
