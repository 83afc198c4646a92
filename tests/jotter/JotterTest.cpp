/*
 * Tests the qox::Jotter singleton: registering channels by name, switching channels on and off,
 * the sequence counter, and capture mode, in which written text is split into wide lines queued
 * for frontLine and popLine instead of going to the console stream. The singleton and its queue
 * live across tests, so each capturing test first drains leftover lines, then turns capture off
 * again at its end.
 */
#include "jotter/Jotter.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

qox::Jotter* jotter() { return qox::Jotter::Instance(); }

// Captures raw text and returns the lines the log pane would receive.
std::vector<std::wstring> captureLines(const std::string& text)
{
    jotter()->setCapturing(true);
    // An empty front line means the queue is empty; CaptureSplitsLines shows that empty lines are
    // never queued.
    while (!jotter()->frontLine().empty())
        jotter()->popLine();
    *jotter()->stream() << text;
    std::vector<std::wstring> lines;
    for (std::wstring line = jotter()->frontLine(); !line.empty(); line = jotter()->frontLine()) {
        lines.push_back(line);
        jotter()->popLine();
    }
    jotter()->setCapturing(false);
    return lines;
}

} // namespace

TEST(Jotter, InstanceIsOneObject)
{
    ASSERT_NE(jotter(), nullptr);
    EXPECT_EQ(jotter(), qox::Jotter::Instance());
}

TEST(Jotter, RegisteringANameAgainReturnsItsNumber)
{
    const int res = jotter()->registerChannel("RES");
    const int other = jotter()->registerChannel("JotterTest.other");
    EXPECT_NE(res, other);
    EXPECT_EQ(jotter()->registerChannel("RES"), res);
    // "res" must map to one number of its own, apart from "RES".
    EXPECT_EQ(jotter()->registerChannel("res"), jotter()->registerChannel("res")) << "names are case-sensitive";
    EXPECT_NE(jotter()->registerChannel("res"), res);
    EXPECT_EQ(jotter()->channelName(static_cast<unsigned>(res)), "RES");
}

TEST(Jotter, ChannelFlags)
{
    const unsigned channel = static_cast<unsigned>(jotter()->registerChannel("JotterTest.flags"));
    jotter()->setChannelEnabled(channel, false);
    EXPECT_FALSE(jotter()->isChannelEnabled(channel));
    jotter()->setChannelEnabled(channel, true);
    EXPECT_TRUE(jotter()->isChannelEnabled(channel));
}

TEST(Jotter, SequenceCountsUp)
{
    // Each call takes the next number, so two calls in a row differ by one.
    const int first = jotter()->nextSequence();
    EXPECT_EQ(jotter()->nextSequence(), first + 1);
}

TEST(Jotter, CaptureSplitsLines)
{
    struct Case {
        const char* name;
        std::string text;
        std::vector<std::wstring> lines;
    };
    const Case cases[] = {
        {"two lines", "a\nb\n", {L"a", L"b"}},
        {"empty line dropped", "a\n\nb\n", {L"a", L"b"}},
        {"last line without end kept", "a\nlast", {L"a", L"last"}},
        {"only line ends", "\n\n", {}},
        {"utf-8 widened", "\xE3\x83\x97\xE3\x83\xAD\n", {L"\u30D7\u30ED"}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(captureLines(c.text), c.lines) << c.name;
}

// With capture off, frontLine reports nothing even though "kept" is still queued; turning capture
// back on shows it again.
TEST(Jotter, CaptureOffReturnsEmptyAndKeepsLines)
{
    jotter()->setCapturing(true);
    while (!jotter()->frontLine().empty())
        jotter()->popLine();
    *jotter()->stream() << "kept\n";
    jotter()->setCapturing(false);
    EXPECT_EQ(jotter()->frontLine(), L"");
    jotter()->setCapturing(true);
    EXPECT_EQ(jotter()->frontLine(), L"kept");
    jotter()->popLine();
    EXPECT_EQ(jotter()->frontLine(), L"");
    jotter()->popLine(); // nothing left: no effect
    jotter()->setCapturing(false);
}

TEST(Jotter, StreamFollowsCapture)
{
    std::ostream* console = jotter()->stream();
    jotter()->setCapturing(true);
    EXPECT_NE(jotter()->stream(), console);
    jotter()->setCapturing(false);
    EXPECT_EQ(jotter()->stream(), console);
}

TEST(Jotter, DebugTimeHasAsctimeForm)
{
    const std::string text = qox::Jotter::GetDebugTimeStr();
    // 25 characters is the asctime layout, 24 characters followed by a newline.
    ASSERT_EQ(text.size(), 25u);
    EXPECT_EQ(text.back(), '\n');
}
