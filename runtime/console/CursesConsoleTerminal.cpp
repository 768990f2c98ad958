#include "runtime/console/CursesConsoleTerminal.h"

#include "runtime/console/CursesLock.h"

#include <curses.h>
#include <poll.h>

CursesConsoleTerminal::CursesConsoleTerminal(int inputFd) : inputFd_(inputFd) {
  boost::mutex::scoped_lock lock(CursesLock());
  nodelay(stdscr, TRUE);
  savedEscapeWaitMs_ = get_escdelay();
  set_escdelay(ESCAPE_WAIT_MS);
}

CursesConsoleTerminal::~CursesConsoleTerminal() {
  boost::mutex::scoped_lock lock(CursesLock());
  nodelay(stdscr, FALSE);
  set_escdelay(savedEscapeWaitMs_);
}

int CursesConsoleTerminal::ReadKey() {
  // Waiting here, unlocked, keeps the log going. Curses may already hold read-ahead
  // input that poll cannot see, so it is asked in any case once the wait is over.
  pollfd input{inputFd_, POLLIN, 0};
  const int ready = ::poll(&input, 1, KEY_WAIT_MS);
  int key = ERR;
  {
    boost::mutex::scoped_lock lock(CursesLock());
    // Also refreshes the screen, so log lines printed meanwhile show up.
    key = wgetch(stdscr);
  }
  // Input that is always ready but gives no key is an input at its end (a closed
  // terminal, standard input from /dev/null): wait out the turn instead of spinning.
  if (key == ERR && ready > 0) ::poll(nullptr, 0, KEY_WAIT_MS);
  // Curses reports a change of the window size as a key; the operator pressed none.
  return key == ERR || key == KEY_RESIZE ? NO_KEY : key;
}

void CursesConsoleTerminal::Print(const std::string& text) {
  boost::mutex::scoped_lock lock(CursesLock());
  waddnstr(stdscr, text.c_str(), static_cast<int>(text.size()));
  wrefresh(stdscr);
}
