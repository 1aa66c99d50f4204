#pragma once

#include <QString>

namespace QVTools {

// The system profile that a bug report carries when the person asks for it: sections on the
// application, its run time, the operating system, the network, and two services the
// program's first home had (a media framework and an address book), each a title between
// empty lines followed by "label : value" lines. It reads and changes nothing of the program.
//
// Linux answers some entries with values of its own: the operating system's name, the
// binary format (ELF) and the toolkit with its platform stand in for the fixed lines of the
// first home; the input method's script (a QLocale::Script number) for the keyboard script;
// the binary's build ABI for the package information; the system territory (a
// QLocale::Territory number) for the region code; the objects the application object holds
// for the run-time object count; the resident memory in bytes for the memory used; the
// terminal devices backed by hardware for the serial ports; 1 while a PPP interface is up,
// else 0, for the PPP status. Linux has neither of the two services, and says so.
QString FillSystemData();

} // namespace QVTools
