// The board's DMB module for the tests of the link and its bridges. The
// link keeps its port open for the program, and an open port keeps the
// peer it opened with: one module serves every test of the program.
#pragma once

#include "sim/media/DmbModule.h"
#include "sim/media/DmbRunTime.h"

#include <memory>
#include <string>

namespace dmbtest {

struct Board {
    std::shared_ptr<sim::CDmbModule> module = std::make_shared<sim::CDmbModule>();
    std::shared_ptr<sim::CDmbRunTime> runTime = std::make_shared<sim::CDmbRunTime>(module, std::string());
};

// Kept to the program's end: the port holds it as long.
inline Board& TheBoard()
{
    static Board* const board = [] {
        auto* made = new Board;
        made->module->JoinRunTime(made->runTime);
        return made;
    }();
    return *board;
}

} // namespace dmbtest
