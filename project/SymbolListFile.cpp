#include "project/SymbolListFile.h"

#include "app/LogChannel.h"
#include "app/TextConversion.h"
#include "project/FileReplacer.h"
#include "project/SymbolName.h"
#include "project/SymbolRegistry.h"
#include "project/WrittenFileLine.h"

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <iterator>
#include <vector>

namespace {

const std::string byteOrderMark = "\xEF\xBB\xBF";

bool readFile(const std::string& path, std::string& content)
{
    std::error_code error;
    if (std::filesystem::is_directory(path, error))
        return false;
    std::ifstream in(path, std::ios::binary);
    if (!in)
        return false;
    content.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    return !in.bad();
}

// A line of content: where it ends (before its line break) and where the
// next one starts. "\n", "\r\n" and a lone "\r" each end a line.
struct Line {
    std::size_t end;
    std::size_t next;
};

Line lineAt(const std::string& content, std::size_t at)
{
    Line line{std::min(content.find_first_of("\r\n", at), content.size()), 0};
    line.next = line.end;
    if (line.next < content.size() && content[line.next] == '\r')
        ++line.next;
    if (line.next < content.size() && content[line.next] == '\n')
        ++line.next;
    return line;
}

// Says on "RES" how many lines after the empty line emptyLine (the rest of
// content from at) hold text and so were not read; empty lines (those that
// end a file, say) are not counted.
void reportUnread(const std::wstring& path, const std::string& content, std::size_t at, std::size_t emptyLine)
{
    std::size_t unread = 0, first = 0;
    for (std::size_t line = emptyLine + 1; at < content.size(); ++line) {
        const Line current = lineAt(content, at);
        if (current.end > at && unread++ == 0)
            first = line;
        at = current.next;
    }
    if (unread)
        VELMO_LOG_FAILURE("RES", "NOT READ: \"" << wideToNarrow(path) << "\" line " << emptyLine
                                         << " is empty and ends the list: " << unread
                                         << (unread == 1 ? " line" : " lines") << " with text after it (from line "
                                         << first << (unread == 1 ? " on) is" : " on) are") << " left unread");
}

} // namespace

bool loadSymbolList(const std::wstring& path, SymbolRegistry& registry)
{
    std::string content;
    if (!readFile(wideToNarrow(path), content)) {
        std::cout << wideToNarrow(path) << " NOT FOUND" << std::endl;
        return false;
    }
    std::vector<std::wstring> names;
    std::size_t at = content.compare(0, byteOrderMark.size(), byteOrderMark) == 0 ? byteOrderMark.size() : 0;
    for (std::size_t line = 1; at < content.size(); ++line) {
        const Line current = lineAt(content, at);
        if (current.end == at) {
            // An empty line ends the list.
            reportUnread(path, content, current.next, line);
            break;
        }
        std::wstring name = narrowToWide(content.substr(at, current.end - at));
        if (symbolNameTooLong(name))
            VELMO_LOG_FAILURE("RES", "REFUSED: \"" << wideToNarrow(path) << "\" line " << line << ": "
                                            << symbolNameTooLongText(name));
        else
            names.push_back(std::move(name));
        at = current.next;
    }
    // All at once: the list's listeners refresh once, not once per name.
    registry.addNames(names);
    return true;
}

bool loadSymbolList(const std::wstring& path) { return loadSymbolList(path, SymbolRegistry::instance()); }

bool saveSymbolList(const std::wstring& path, const SymbolRegistry& registry)
{
    std::string text;
    for (const std::wstring& name : registry.names())
        text += wideToNarrow(name) + '\n';
    const FileReplacer::Outcome outcome = FileReplacer().replace(wideToNarrow(path), text);
    if (!outcome.written)
        VELMO_LOG_FAILURE("RES", "SAVE FAILED: \"" << outcome.target.string() << "\": " << outcome.failure);
    else
        logWrittenFile(outcome, false);
    return outcome.written;
}

bool saveSymbolList(const std::wstring& path) { return saveSymbolList(path, SymbolRegistry::instance()); }
