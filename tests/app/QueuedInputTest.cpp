/*
 * Tests keptAfterDroppingInput, which marks for each queued event whether it stays when the input
 * made after a fence index is dropped. In each case the events before madeBefore stay; after it,
 * presses, releases and moves go while other events stay. A release made after the fence stays
 * when its matching press of the same kind and code came before the fence, so no key or button is
 * left held.
 */
#include "platform/QueuedInput.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using platform::QueuedEvent;

namespace {

//! "k3" press of key 3, "K3" its release, "b1"/"B1" for button 1, "m" a
//! motion, "o" anything else; one letter per kept event, "-" per dropped one.
std::vector<QueuedEvent> parse(const std::vector<std::string>& codes)
{
    std::vector<QueuedEvent> events;
    for (const std::string& code : codes) {
        QueuedEvent event;
        switch (code[0]) {
        case 'k': event.kind = QueuedEvent::Kind::PressKey; break;
        case 'K': event.kind = QueuedEvent::Kind::ReleaseKey; break;
        case 'b': event.kind = QueuedEvent::Kind::PressButton; break;
        case 'B': event.kind = QueuedEvent::Kind::ReleaseButton; break;
        case 'm': event.kind = QueuedEvent::Kind::Move; break;
        default: event.kind = QueuedEvent::Kind::Other; break;
        }
        // The digits after the letter give the code, so "k38" is key 38 and a bare letter gets
        // code 0; every code string needs at least its letter, as code[0] is read first.
        event.code = code.size() > 1 ? static_cast<unsigned>(std::stoul(code.substr(1))) : 0;
        events.push_back(event);
    }
    return events;
}

} // namespace

TEST(QueuedInputTest, InputMadeSinceTheFenceGoesAndNothingStaysHeld)
{
    struct Case {
        const char* name;
        std::vector<std::string> events;
        std::size_t madeBefore;
        std::string kept; // "+" kept, "-" dropped, per event
    };
    const Case cases[] = {
        {"a click and keys made meanwhile", {"m", "b1", "B1", "k38", "K38"}, 0, "-----"},
        {"input from before the fence stays", {"b1", "B1", "m", "b1", "B1"}, 2, "++---"},
        {"other events stay", {"o", "b1", "o", "B1", "o"}, 0, "+-+-+"},
        {"a release whose press came before stays", {"k50", "b1", "K50", "B1"}, 2, "++++"},
        {"a release goes only with its own press", {"b1", "b3", "B3", "B1"}, 1, "+--+"},
        {"a key and a button of one code are apart", {"k1", "b1", "K1", "B1"}, 1, "+-+-"},
        {"pressed twice meanwhile", {"b1", "B1", "b1", "B1"}, 0, "----"},
        {"nothing since the fence", {"m", "b1"}, 2, "++"},
    };
    for (const Case& c : cases) {
        const std::vector<bool> kept = platform::keptAfterDroppingInput(parse(c.events), c.madeBefore);
        std::string shown;
        for (bool k : kept)
            shown += k ? '+' : '-';
        EXPECT_EQ(shown, c.kept) << c.name;
    }
}
