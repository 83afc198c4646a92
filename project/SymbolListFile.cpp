#include "project/SymbolListFile.h"

#include "app/LogChannel.h"
#include "app/TextConversion.h"
#include "app/LogChannel.h"
#include "project/FileReplacer.h"
#include "project/SymbolName.h"
#include "project/SymbolRegistry.h"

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
        const std::size_t end = std::min(content.find_first_of("\r\n", at), content.size());
        if (end == at)
            break; // an empty line ends the list
        std::wstring name = narrowToWide(content.substr(at, end - at));
        if (symbolNameTooLong(name))
            VELMO_LOG_FAILURE("RES", "REFUSED: \"" << wideToNarrow(path) << "\" line " << line << ": "
                                            << symbolNameTooLongText(name));
        else
            names.push_back(std::move(name));
        at = end;
        if (at < content.size() && content[at] == '\r')
            ++at;
        if (at < content.size() && content[at] == '\n')
            ++at;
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
    return outcome.written;
}

bool saveSymbolList(const std::wstring& path) { return saveSymbolList(path, SymbolRegistry::instance()); }
