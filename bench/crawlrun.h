#pragma once

// harrowin-bench --crawl [--window] LINK SCOPE
//
// Crawls from LINK with the real crawler in SCOPE (1 follow each link, 2 stay in domain,
// 3 stay on server) until the crawl ends by itself, then prints the pages fetched, the
// picture links listed and how many of them are distinct, the seconds from the start to the
// end of the crawl, and the peak memory that peakMegabytes gives.
//
// With --window the crawl runs in the program's real Site Crawler window, started with its
// Start button, on the offscreen platform unless QT_QPA_PLATFORM says otherwise; the run
// ends when the button reads "Start" again, and it prints the rows of the window's list and
// the longest time the event loop did not answer instead of the pages fetched.
int RunCrawl(int argc, char **argv, double (*peakMegabytes)());
