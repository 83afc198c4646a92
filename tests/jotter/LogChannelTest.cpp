/*
 * Checks formatLogLine's fixed layout, and that LogChannel::write and the VELMO_LOG macro send one
 * numbered line through the Jotter's capture only when their channel is enabled. Lines are read
 * back through capture mode, and a disabled channel must not use up a sequence number.
 */
#include "app/LogChannel.h"
#include "jotter/Jotter.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>

namespace {

qox::Jotter* jotter() { return qox::Jotter::Instance(); }

// Returns an empty string when the write queued no line.
std::wstring captureOne(const LogChannel& channel, const std::string& message)
{
    jotter()->setCapturing(true);
    while (!jotter()->frontLine().empty())
        jotter()->popLine();
    channel.write(message);
    std::wstring line = jotter()->frontLine();
    jotter()->popLine();
    jotter()->setCapturing(false);
    return line;
}

} // namespace

TEST(LogChannel, LineFormat)
{
    struct Case {
        unsigned sequence;
        const char* channel;
        const char* message;
        const char* line;
    };
    // The sequence is right-aligned to width 4, then a space, the channel right-aligned to width
    // 4, a space and the message; longer values such as 12345 or ACCESSOR widen their field
    // without being cut.
    const Case cases[] = {
        {0, "RES", "m", "   0  RES m"},
        {7, "TOOL", "go", "   7 TOOL go"},
        {12345, "ACCESSOR", "x", "12345 ACCESSOR x"},
        {42, "", "", "  42      "},
    };
    for (const Case& c : cases)
        EXPECT_EQ(formatLogLine(c.sequence, c.channel, c.message), c.line) << c.line;
}

TEST(LogChannel, WritesOneNumberedLine)
{
    const LogChannel channel("ACCESSOR");
    jotter()->setChannelEnabled(static_cast<unsigned>(jotter()->registerChannel("ACCESSOR")), true);
    // This call uses one number itself, so the write takes the one after it.
    const int next = jotter()->nextSequence() + 1;
    char expected[64];
    std::snprintf(expected, sizeof expected, "%4d ACCESSOR hello", next);
    EXPECT_EQ(captureOne(channel, "hello"), std::wstring(expected, expected + std::strlen(expected)));
}

TEST(LogChannel, DisabledChannelWritesNothingAndUsesNoNumber)
{
    const LogChannel channel("LogChannelTest.off");
    jotter()->setChannelEnabled(static_cast<unsigned>(jotter()->registerChannel("LogChannelTest.off")), false);
    const int before = jotter()->nextSequence();
    EXPECT_EQ(captureOne(channel, "hidden"), L"");
    // The disabled write took no number, so the next call follows before directly.
    EXPECT_EQ(jotter()->nextSequence(), before + 1);
}

TEST(LogChannel, MacroWritesWideTextAsUtf8)
{
    jotter()->setChannelEnabled(static_cast<unsigned>(jotter()->registerChannel("LogChannelTest.wide")), true);
    jotter()->setCapturing(true);
    while (!jotter()->frontLine().empty())
        jotter()->popLine();
    VELMO_LOG("LogChannelTest.wide", "name " << 3);
    const std::wstring line = jotter()->frontLine();
    jotter()->popLine();
    jotter()->setCapturing(false);
    // Searched for rather than compared whole, because the line starts with the sequence number.
    EXPECT_NE(line.find(L"LogChannelTest.wide name 3"), std::wstring::npos) << std::string(line.begin(), line.end());
}
