#pragma once

class QString;

// What the crawler needs of its Site Crawler window. The window implements it (it must be a
// QObject, which the crawler watches) and passes itself to QVLinkFinder::SetParentWindow.
//
// Besides this call the crawler writes the window's controls, each found by its name at every
// use and changed through its properties: "StartButton" (text, enabled),
// "LocalityOptionControl" (enabled), "MainChasingArrows" (visible), and "CurrentURLField",
// "InnerURLField" and "CounterInfoField" (text). A control the window lacks is left alone.
class DiscoverWindowInterface
{
public:
    virtual ~DiscoverWindowInterface() = default;

    // Lists a found media link; the crawler sends each one once per crawl.
    virtual void AddToListbox(const QString &link) = 0;
};
