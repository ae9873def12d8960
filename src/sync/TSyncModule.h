#pragma once

#include <pugixml.hpp>
#include <string>

class TSyncAnswer;
class TSyncRequest;

// One topic of the exchange with the support server. Before each exchange the sync manager asks
// every registered module whether it has something to send; an active module gets a section of
// its own in the request and fills it. Every "module" section of an answer goes to the module
// whose GetName equals the section's "type".
class TSyncModule {
public:
    virtual ~TSyncModule() = default;

    // Whether the module adds a section to the next request.
    virtual bool IsActive() = 0;
    // Writes the module's children into its request section; files are attached through the
    // request document.
    virtual void FillRequest(pugi::xml_node section, TSyncRequest &request) = 0;
    // Handles the module's section of an answer; attached files are extracted through answer.
    // An exception fails this section only.
    virtual void ProcessResponse(pugi::xml_node section, TSyncAnswer &answer) = 0;
    // The type name: names the request section and selects the answer sections.
    virtual std::string GetName() = 0;

    // Called once the request that FillRequest helped build has been written (or has failed),
    // so a module can remove what it prepared for it.
    virtual void RequestFinished() {}
    // Removes what an earlier run may have left behind of its exchanges (a crash, a power cut, a
    // program ended while files were still open). Called once at start, before any exchange.
    virtual void RemoveLeftovers() {}
};
