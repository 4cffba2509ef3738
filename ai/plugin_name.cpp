// SPDX-License-Identifier: GPL-3.0-or-later
#include <iconv.h>

#include <cerrno>
#include <cstring>

#include "ai/plugins.h"

namespace {

// Strict UTF-8: no overlong forms, no surrogates, nothing above U+10FFFF.
bool IsValidUtf8(const unsigned char* s, size_t n)
{
    // Each pass checks one whole character starting at i. The lead byte fixes the number of
    // continuation bytes (extra) and the range lo to hi allowed for the first of them; later ones
    // may be anything from 0x80 to 0xBF. An empty text is valid.
    size_t i = 0;
    while (i < n) {
        const unsigned char c = s[i];
        size_t extra = 0;
        unsigned char lo = 0x80, hi = 0xBF;
        if (c < 0x80) {
            ++i;
            continue;
        } else if (c >= 0xC2 && c <= 0xDF) {
            extra = 1;
        } else if (c >= 0xE0 && c <= 0xEF) {
            extra = 2;
            // The narrowed ranges enforce the strict rules: E0 80 80 would be an overlong form, ED
            // A0 80 a surrogate, and F4 90 80 80 lies above U+10FFFF.
            if (c == 0xE0)
                lo = 0xA0;
            else if (c == 0xED)
                hi = 0x9F;
        } else if (c >= 0xF0 && c <= 0xF4) {
            extra = 3;
            if (c == 0xF0)
                lo = 0x90;
            else if (c == 0xF4)
                hi = 0x8F;
        } else {
            return false;
        }
        // A character cut off by the end fails here, before its bytes are read. Since i < n, the
        // subtraction cannot wrap.
        if (n - i <= extra)
            return false;
        if (s[i + 1] < lo || s[i + 1] > hi)
            return false;
        for (size_t k = 2; k <= extra; ++k)
            if (s[i + k] < 0x80 || s[i + k] > 0xBF)
                return false;
        i += extra + 1;
    }
    return true;
}

iconv_t OpenCodePage936()
{
    // iconv implementations differ in the names they know, so a second one is tried. The result
    // may still be the error value, which the caller must test for before converting or closing.
    iconv_t cd = iconv_open("UTF-8", "GBK");
    if (cd == reinterpret_cast<iconv_t>(-1))
        cd = iconv_open("UTF-8", "CP936");
    return cd;
}

constexpr const char kReplacement[] = "\xEF\xBF\xBD";

}  // namespace

std::string PluginDisplayName(const char* nameBytes)
{
    if (!nameBytes)
        return {};
    const size_t n = std::strlen(nameBytes);
    if (IsValidUtf8(reinterpret_cast<const unsigned char*>(nameBytes), n))
        return std::string(nameBytes, n);

    std::string out;
    iconv_t cd = OpenCodePage936();
    if (cd == reinterpret_cast<iconv_t>(-1)) {
        // Without a converter the ASCII bytes survive and each other byte becomes one mark, so a
        // two-byte character can show as two.
        for (size_t i = 0; i < n; ++i) {
            if (static_cast<unsigned char>(nameBytes[i]) < 0x80)
                out += nameBytes[i];
            else
                out += kReplacement;
        }
        return out;
    }
    char* in = const_cast<char*>(nameBytes);
    size_t inLeft = n;
    char buffer[256];
    while (inLeft > 0) {
        char* o = buffer;
        size_t outLeft = sizeof buffer;
        // iconv advances in and inLeft past what it converted, so a full buffer (E2BIG) is no
        // failure: the text so far is appended and the next pass resumes there.
        const size_t rc = iconv(cd, &in, &inLeft, &o, &outLeft);
        out.append(buffer, static_cast<size_t>(o - buffer));
        if (rc == static_cast<size_t>(-1) && errno != E2BIG) {
            // A byte sequence that is not code page 936 either: mark it and go on.
            out += kReplacement;
            // Skipping one byte guarantees progress, also for a lead byte left alone at the end.
            ++in;
            --inLeft;
        }
    }
    iconv_close(cd);
    return out;
}
