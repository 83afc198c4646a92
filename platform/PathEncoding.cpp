/*
 * Gives boost::filesystem paths the classic locale with a UTF-8 converter facet, so wide paths
 * always convert as UTF-8.
 */
#include "platform/PathEncoding.h"

#include <boost/filesystem/detail/utf8_codecvt_facet.hpp>
#include <boost/filesystem/path.hpp>

#include <locale>

namespace platform {

void usePathEncodingUtf8()
{
    boost::filesystem::path::imbue(
        std::locale(std::locale::classic(), new boost::filesystem::detail::utf8_codecvt_facet));
}

} // namespace platform
