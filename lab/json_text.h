// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
#include <string>

// The text of a JSON result or record. File names are bytes, not text, and
// may not be UTF-8: every output replaces each invalid byte with U+FFFD
// instead of failing.
template <class J>
std::string JsonText(const J& j)
{
    return j.dump(-1, ' ', false, J::error_handler_t::replace);
}
