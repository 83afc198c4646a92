/*
 * Ends a run from a destructor, so take-down and device release follow every exit from the owning
 * scope.
 */
#include "app/ShutdownOrder.h"

#include "app/App.h"

#include <exception>
#include <iostream>
#include <utility>

ShutdownOrder::ShutdownOrder(App& app, std::function<void()> takeDown)
    : app_(app)
    , takeDown_(std::move(takeDown))
{
}

ShutdownOrder::~ShutdownOrder()
{
    // Skipped when init left no device; releaseDevice below runs whether takeDown ran, threw or
    // was skipped.
    if (app_.device() && takeDown_) {
        try {
            takeDown_();
        } catch (const std::exception& error) {
            std::cerr << "Velmo: shutdown: " << error.what() << std::endl;
        } catch (...) {
            std::cerr << "Velmo: shutdown: unknown error" << std::endl;
        }
    }
    app_.releaseDevice();
}
