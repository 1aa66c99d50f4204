#pragma once

#include <QByteArray>

// The User-Agent of every request that the program makes of the web (downloads, crawled
// pages and probes): the program, its version and its information page on the maker's
// server. The program never passes itself off as a browser.
QByteArray ProgramUserAgent();
