/*
 * Hands out participant type ids and keeps a square table of bridges, one cell per (accessor id,
 * hook id) pair. Ids are given in order of first request and are never reused. storeBridge fills
 * or clears a cell and keeps a count of filled cells, and dispatch runs a cell's bridge.
 */
#include "app/DoubleDispatcher.h"

#include "platform/Singleton.h"

#include <iostream>

int dispatchTypeId(const std::type_index& type) { return DoubleDispatcher::instance().typeId(type); }

DoubleDispatcher& DoubleDispatcher::instance() { return platform::Singleton<DoubleDispatcher>::Instance(); }

DoubleDispatcher::DoubleDispatcher()
    : bridges_(boost::extents[maxTypes][maxTypes])
{
}

int DoubleDispatcher::typeId(const std::type_index& type)
{
    const auto found = typeIds_.find(type);
    if (found != typeIds_.end())
        return found->second;
    // Ids at or past maxTypes are still handed out, but storeBridge and dispatch refuse them.
    const int id = nextTypeId_++;
    typeIds_.emplace(type, id);
    return id;
}

void DoubleDispatcher::storeBridge(int row, int column, std::shared_ptr<CallbackBridgeBase> bridge)
{
    if (!inTable(row) || !inTable(column)) {
        std::cerr << "Velmo: dispatch pair (" << row << ", " << column << ") lies beyond the " << maxTypes
                  << " participant types of the bridge table; not registered" << std::endl;
        return;
    }
    std::shared_ptr<CallbackBridgeBase>& cell = bridges_[row][column];
    // The count changes only when a cell goes from empty to filled or back, not on replacement.
    if (!cell && bridge)
        ++bridgeCount_;
    else if (cell && !bridge)
        --bridgeCount_;
    // Swap first, so the old bridge dies after the cell already holds the new one.
    std::shared_ptr<CallbackBridgeBase> old = std::move(cell);
    cell = std::move(bridge);
}

bool DoubleDispatcher::dispatch(DispatchableParamBase* accessor, DispatchableParamBase* hook)
{
    if (!accessor || !hook)
        return false;
    const int a = accessor->typeId();
    const int h = hook->typeId();
    if (!inTable(a) || !inTable(h))
        return false;
    // A local owner keeps the bridge alive if its callback replaces the cell.
    const std::shared_ptr<CallbackBridgeBase> bridge = bridges_[a][h];
    if (!bridge)
        return false;
    bridge->invoke(accessor, hook);
    return true;
}
