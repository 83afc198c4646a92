#pragma once

namespace platform {

//! Makes boost::filesystem convert wide paths as UTF-8 whatever the locale.
void usePathEncodingUtf8();

} // namespace platform
