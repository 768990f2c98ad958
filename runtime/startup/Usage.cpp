/*
 * Prints a fixed usage text for the command-line options to standard output; it parses nothing
 * itself.
 */
#include "runtime/startup/Usage.h"

#include <iostream>

void PrintHelp() {
  std::cout << "\nUsage: vendrik [OPTOINS]\nOptions:\n\t--help: show this screen\n\t--host "
               "<hostname>: set host name of the server\n\t--port <port_no>: set the port number "
               "to connect to\n\t--logfile <filename>: set log file name\n\n";
}
