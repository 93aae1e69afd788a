// SPDX-License-Identifier: GPL-3.0-or-later
// Character sets as a browser reads a file that its headers do not name one for: a byte order mark, a declared
// charset (the Encoding Standard's labels), else UTF-8 where the bytes are that, else windows-1252.
#include "asciitext.h"
#include "readerinternal.h"

#include <iconv.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <vector>

namespace {

// 0x80 to 0x9F of windows-1252; the rest is Latin-1. Five bytes stand for the C1 controls of their own value.
constexpr std::uint16_t HighHalf[32] = {0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
                                        0x2039, 0x0152, 0x008D, 0x017D, 0x008F, 0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
                                        0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178};

// Where the ASCII bytes from i on end, eight looked at at once: most of a page is ASCII.
std::size_t asciiRunEnd(std::string_view bytes, std::size_t i)
{
    // Each word is tested against the top bit of its eight bytes, so the machine's byte order does
    // not matter. The loop stops before a word that holds a byte of 0x80 or more, or when fewer
    // than eight bytes are left.
    for (; i + 8 <= bytes.size(); i += 8) {
        std::uint64_t word;
        // Copied, since i may be at an offset where a 64-bit read would be misaligned.
        std::memcpy(&word, bytes.data() + i, 8);
        if (word & 0x8080808080808080u)
            break;
    }
    // Finds the exact byte inside the word that stopped the loop above, and goes through a tail
    // too short for a word: of 10 ASCII bytes, eight pass as one word and two here.
    while (i < bytes.size() && static_cast<unsigned char>(bytes[i]) < 0x80)
        ++i;
    return i;
}

// How many bytes from the start are UTF-8: all of them where the bytes are.
std::size_t utf8PrefixLength(std::string_view bytes)
{
    for (std::size_t i = 0;;) {
        i = asciiRunEnd(bytes, i);
        // 0 stands both for the end of the bytes and for a place where no valid sequence begins,
        // so one test ends the loop, and i is then the end of the last good sequence.
        const std::size_t n = i < bytes.size() ? Utf8SequenceLength(bytes, i) : 0;
        if (n == 0)
            return i;
        i += n;
    }
}

// Empty input counts as UTF-8, 0 being equal to 0.
bool isUtf8(std::string_view bytes)
{
    return utf8PrefixLength(bytes) == bytes.size();
}

// Invalid sequences become U+FFFD, one for each maximal bad part, as the Encoding Standard's decoder has it.
// The bytes are looked at once: the part before the first bad sequence is taken as it is.
std::string utf8Repaired(std::string_view bytes)
{
    const std::size_t valid = utf8PrefixLength(bytes);
    if (valid == bytes.size())
        return std::string(bytes);
    std::string out;
    // Only a starting size: a bad byte grows to the three of U+FFFD, so the result can be longer
    // than the input.
    out.reserve(bytes.size());
    out.append(bytes.substr(0, valid));
    // Each pass moves i by at least one, either over a good sequence or over a bad part. "a",
    // 0xFF, "b" becomes "a", U+FFFD, "b".
    for (std::size_t i = valid; i < bytes.size();) {
        const std::size_t n = Utf8SequenceLength(bytes, i);
        if (n) {
            out.append(bytes.substr(i, n));
            i += n;
        } else {
            out += "\xEF\xBF\xBD";
            ++i;
            // Continuation bytes left over from the broken sequence go with it, so E2 82 followed
            // by "a" gives one U+FFFD and then "a", not two of them.
            while (i < bytes.size() && (static_cast<unsigned char>(bytes[i]) & 0xC0) == 0x80 && Utf8SequenceLength(bytes, i) == 0)
                ++i;
        }
    }
    return out;
}

// Takes the bytes after any order mark, two to a unit in the order the caller names. Never fails:
// what is not valid UTF-16 turns into U+FFFD.
std::string utf16ToUtf8(std::string_view bytes, bool bigEndian)
{
    std::string out;
    out.reserve(bytes.size());
    // Reads bytes i and i + 1, so the caller must have checked that both are there.
    const auto unit = [&](std::size_t i) -> std::uint32_t {
        const auto a = static_cast<unsigned char>(bytes[i]), b = static_cast<unsigned char>(bytes[i + 1]);
        return bigEndian ? (a << 8 | b) : (b << 8 | a);
    };
    std::size_t i = 0;
    for (; i + 1 < bytes.size(); i += 2) {
        const std::uint32_t u = unit(i);
        // A high surrogate needs a whole second unit, bytes i + 2 and i + 3, before it can be
        // paired.
        if (u >= 0xD800 && u <= 0xDBFF && i + 3 < bytes.size()) {
            const std::uint32_t low = unit(i + 2);
            if (low >= 0xDC00 && low <= 0xDFFF) {
                // Each surrogate carries ten bits: D83D DE00 gives 0x10000 + (0x3D << 10) + 0x200
                // = 0x1F600. The step of 2 here and that of the loop pass all four bytes.
                AppendUtf8(out, 0x10000 + ((u - 0xD800) << 10) + (low - 0xDC00));
                i += 2;
                continue;
            }
        }
        // A surrogate without its partner is replaced alone; the unit after it is read afresh in
        // the next pass, so a good character there is kept.
        AppendUtf8(out, u >= 0xD800 && u <= 0xDFFF ? 0xFFFD : u);
    }
    // One byte is left when the length is odd: half a unit, shown as one U+FFFD.
    if (i < bytes.size())
        out += "\xEF\xBF\xBD";
    return out;
}

// Chooses the decoder in decodeAs. Other covers whatever is left to iconv, and is the one value
// that needs a name for it in TLabel.
enum class TEncoding : std::uint8_t { Utf8, Utf16Le, Utf16Be, Windows1252, Replacement, Other };

// One row of the table below. Many labels may lead to one encoding, and PageEncodingLabel and
// DecodeLinkedStyleSheet report the label of the row, not a common name for its encoding.
struct TLabel {
    // Must be in lower case and without spaces around it, since encodingForLabel lowers and trims
    // what it is given and then compares exactly.
    std::string_view label;
    TEncoding encoding;
    const char* iconvName; // Other: glibc's name for it
};

// The Encoding Standard's labels, those of the encodings glibc's iconv decodes as that standard does.
constexpr TLabel Labels[] = {{"unicode-1-1-utf-8", TEncoding::Utf8, nullptr},
                             {"unicode11utf8", TEncoding::Utf8, nullptr},
                             {"unicode20utf8", TEncoding::Utf8, nullptr},
                             {"utf-8", TEncoding::Utf8, nullptr},
                             {"utf8", TEncoding::Utf8, nullptr},
                             {"x-unicode20utf8", TEncoding::Utf8, nullptr},
                             {"ansi_x3.4-1968", TEncoding::Windows1252, nullptr},
                             {"ascii", TEncoding::Windows1252, nullptr},
                             {"cp1252", TEncoding::Windows1252, nullptr},
                             {"cp819", TEncoding::Windows1252, nullptr},
                             {"csisolatin1", TEncoding::Windows1252, nullptr},
                             {"ibm819", TEncoding::Windows1252, nullptr},
                             {"iso-8859-1", TEncoding::Windows1252, nullptr},
                             {"iso-ir-100", TEncoding::Windows1252, nullptr},
                             {"iso8859-1", TEncoding::Windows1252, nullptr},
                             {"iso88591", TEncoding::Windows1252, nullptr},
                             {"iso_8859-1", TEncoding::Windows1252, nullptr},
                             {"iso_8859-1:1987", TEncoding::Windows1252, nullptr},
                             {"l1", TEncoding::Windows1252, nullptr},
                             {"latin1", TEncoding::Windows1252, nullptr},
                             {"us-ascii", TEncoding::Windows1252, nullptr},
                             {"windows-1252", TEncoding::Windows1252, nullptr},
                             {"x-cp1252", TEncoding::Windows1252, nullptr},
                             {"csunicode", TEncoding::Utf16Le, nullptr},
                             {"iso-10646-ucs-2", TEncoding::Utf16Le, nullptr},
                             {"ucs-2", TEncoding::Utf16Le, nullptr},
                             {"unicode", TEncoding::Utf16Le, nullptr},
                             {"unicodefeff", TEncoding::Utf16Le, nullptr},
                             {"utf-16", TEncoding::Utf16Le, nullptr},
                             {"utf-16le", TEncoding::Utf16Le, nullptr},
                             {"unicodefffe", TEncoding::Utf16Be, nullptr},
                             {"utf-16be", TEncoding::Utf16Be, nullptr},
                             {"x-user-defined", TEncoding::Windows1252, nullptr},
                             {"csiso2022kr", TEncoding::Replacement, nullptr},
                             {"hz-gb-2312", TEncoding::Replacement, nullptr},
                             {"iso-2022-cn", TEncoding::Replacement, nullptr},
                             {"iso-2022-cn-ext", TEncoding::Replacement, nullptr},
                             {"iso-2022-kr", TEncoding::Replacement, nullptr},
                             {"replacement", TEncoding::Replacement, nullptr},
                             {"iso-8859-2", TEncoding::Other, "ISO-8859-2"},
                             {"latin2", TEncoding::Other, "ISO-8859-2"},
                             {"l2", TEncoding::Other, "ISO-8859-2"},
                             {"iso-8859-3", TEncoding::Other, "ISO-8859-3"},
                             {"iso-8859-4", TEncoding::Other, "ISO-8859-4"},
                             {"iso-8859-5", TEncoding::Other, "ISO-8859-5"},
                             {"cyrillic", TEncoding::Other, "ISO-8859-5"},
                             {"iso-8859-6", TEncoding::Other, "ISO-8859-6"},
                             {"arabic", TEncoding::Other, "ISO-8859-6"},
                             {"iso-8859-7", TEncoding::Other, "ISO-8859-7"},
                             {"greek", TEncoding::Other, "ISO-8859-7"},
                             {"iso-8859-8", TEncoding::Other, "ISO-8859-8"},
                             {"hebrew", TEncoding::Other, "ISO-8859-8"},
                             {"iso-8859-8-i", TEncoding::Other, "ISO-8859-8"},
                             {"iso-8859-10", TEncoding::Other, "ISO-8859-10"},
                             {"iso-8859-13", TEncoding::Other, "ISO-8859-13"},
                             {"iso-8859-14", TEncoding::Other, "ISO-8859-14"},
                             {"iso-8859-15", TEncoding::Other, "ISO-8859-15"},
                             {"latin9", TEncoding::Other, "ISO-8859-15"},
                             {"l9", TEncoding::Other, "ISO-8859-15"},
                             {"iso-8859-16", TEncoding::Other, "ISO-8859-16"},
                             {"iso-8859-9", TEncoding::Other, "CP1254"},
                             {"latin5", TEncoding::Other, "CP1254"},
                             {"windows-1254", TEncoding::Other, "CP1254"},
                             {"iso-8859-11", TEncoding::Other, "CP874"},
                             {"tis-620", TEncoding::Other, "CP874"},
                             {"windows-874", TEncoding::Other, "CP874"},
                             {"windows-1250", TEncoding::Other, "CP1250"},
                             {"cp1250", TEncoding::Other, "CP1250"},
                             {"windows-1251", TEncoding::Other, "CP1251"},
                             {"cp1251", TEncoding::Other, "CP1251"},
                             {"windows-1253", TEncoding::Other, "CP1253"},
                             {"windows-1255", TEncoding::Other, "CP1255"},
                             {"windows-1256", TEncoding::Other, "CP1256"},
                             {"windows-1257", TEncoding::Other, "CP1257"},
                             {"windows-1258", TEncoding::Other, "CP1258"},
                             {"koi8-r", TEncoding::Other, "KOI8-R"},
                             {"koi8", TEncoding::Other, "KOI8-R"},
                             {"koi8-u", TEncoding::Other, "KOI8-U"},
                             {"ibm866", TEncoding::Other, "IBM866"},
                             {"cp866", TEncoding::Other, "IBM866"},
                             {"macintosh", TEncoding::Other, "MACINTOSH"},
                             {"mac", TEncoding::Other, "MACINTOSH"},
                             {"x-mac-cyrillic", TEncoding::Other, "MAC-CYRILLIC"},
                             {"gbk", TEncoding::Other, "GBK"},
                             {"gb2312", TEncoding::Other, "GBK"},
                             {"gb_2312-80", TEncoding::Other, "GBK"},
                             {"x-gbk", TEncoding::Other, "GBK"},
                             {"gb18030", TEncoding::Other, "GB18030"},
                             {"big5", TEncoding::Other, "BIG5-HKSCS"},
                             {"big5-hkscs", TEncoding::Other, "BIG5-HKSCS"},
                             {"euc-jp", TEncoding::Other, "EUC-JP"},
                             {"iso-2022-jp", TEncoding::Other, "ISO-2022-JP"},
                             {"shift_jis", TEncoding::Other, "SHIFT_JIS"},
                             {"sjis", TEncoding::Other, "SHIFT_JIS"},
                             {"ms_kanji", TEncoding::Other, "SHIFT_JIS"},
                             {"windows-31j", TEncoding::Other, "CP932"},
                             {"euc-kr", TEncoding::Other, "CP949"},
                             {"ks_c_5601-1987", TEncoding::Other, "CP949"},
                             {"windows-949", TEncoding::Other, "CP949"}};

// The row for a label in any case and with spaces around it, " Latin1 " finding "latin1"; null for
// an unknown or empty one. The pointer is into the constant table, so it stays good and nobody
// frees it.
const TLabel* encodingForLabel(std::string_view label)
{
    const std::string l = AsciiLowered(TrimAsciiSpace(label));
    for (const auto& entry : Labels)
        if (entry.label == l)
            return &entry;
    return nullptr;
}

// Nothing when iconv cannot open the encoding by that name. Otherwise a text, with U+FFFD for each
// byte that had to be skipped.
std::optional<std::string> viaIconv(std::string_view bytes, const char* name)
{
    iconv_t cd = iconv_open("UTF-8", name);
    if (cd == iconv_t(-1))
        return std::nullopt;
    std::string out;
    // Four output bytes for each input byte and 16 over, so 3 bytes get room for 28. The room is
    // set once: o points into out, which must not be resized until the loop is done.
    out.resize(bytes.size() * 4 + 16);
    // iconv takes a pointer to non-const characters, though it only reads its input.
    char* in = const_cast<char*>(bytes.data());
    std::size_t inLeft = bytes.size();
    char* o = out.data();
    std::size_t oLeft = out.size();
    while (inLeft > 0) {
        // iconv moves in and o and lowers both counts as it goes, also when it stops at an error,
        // so the next call carries on from there. Any result but -1 means that the whole input was
        // taken.
        if (iconv(cd, &in, &inLeft, &o, &oLeft) != std::size_t(-1))
            break;
        // No room left: what has been converted so far is returned.
        if (errno == E2BIG)
            break;
        // A byte the encoding has no character for, or a cut sequence at the end: U+FFFD, and on.
        if (oLeft < 3)
            break;
        std::memcpy(o, "\xEF\xBF\xBD", 3);
        o += 3;
        oLeft -= 3;
        // Only one byte is passed over, so that the byte after it can still begin a character of
        // its own.
        ++in;
        --inLeft;
    }
    iconv_close(cd);
    // oLeft is the part never written; without this cut the text would end in zero bytes.
    out.resize(out.size() - oLeft);
    return out;
}

// Nothing comes back only where iconv does not know the encoding; the other decoders give a text
// for any bytes.
std::optional<std::string> decodeAs(const TLabel& label, std::string_view bytes)
{
    switch (label.encoding) {
    case TEncoding::Utf8: return utf8Repaired(bytes);
    case TEncoding::Utf16Le: return utf16ToUtf8(bytes, false);
    case TEncoding::Utf16Be: return utf16ToUtf8(bytes, true);
    case TEncoding::Windows1252: return Windows1252ToUtf8(bytes);
    // Such a page is not decoded at all: whatever its length, it becomes a single U+FFFD, and an
    // empty one stays empty.
    case TEncoding::Replacement: return std::string(bytes.empty() ? "" : "\xEF\xBF\xBD");
    case TEncoding::Other: return viaIconv(bytes, label.iconvName);
    }
    return std::nullopt;
}

// The text after the mark, or nothing when there is no mark. A mark with nothing behind it gives
// an empty text, which is not the same as nothing: the callers then stop looking.
std::optional<std::string> byOrderMark(std::string_view bytes)
{
    if (bytes.starts_with("\xEF\xBB\xBF"))
        return utf8Repaired(bytes.substr(3));
    if (bytes.starts_with("\xFE\xFF"))
        return utf16ToUtf8(bytes.substr(2), true);
    if (bytes.starts_with("\xFF\xFE"))
        return utf16ToUtf8(bytes.substr(2), false);
    return std::nullopt;
}

// The HTML standard's "prescan a byte stream to determine its encoding", over the first 1024 bytes.
class TPrescan {
public:
    // Keeps a view of the caller's bytes, which must outlive the object. A shorter page is taken
    // whole.
    explicit TPrescan(std::string_view bytes) : b_(bytes.substr(0, 1024)) {}

    // The row of the first meta tag that names a known encoding, else null. The order of the tests
    // matters: "<!--" would also match "<!", and "<meta" would also match the test for any tag.
    const TLabel* Run()
    {
        while (p_ < b_.size()) {
            if (at("<!--")) {
                // The search starts at the dashes of the opening itself, so "<!-->" is a whole
                // comment: "-->" is found at 2 and reading goes on at 5. A comment that is not
                // closed hides all the rest.
                const std::size_t end = b_.find("-->", p_ + 2);
                if (end == std::string_view::npos)
                    return nullptr;
                p_ = end + 3;
            } else if (atNoCase("<meta") && p_ + 5 < b_.size() && (IsAsciiSpace(b_[p_ + 5]) || b_[p_ + 5] == '/')) {
                // Past "<meta" and the space or slash after it, to where attribute() can begin.
                p_ += 6;
                // A meta tag that names no usable encoding does not end the search; p_ is already
                // behind its attributes.
                if (const TLabel* found = meta())
                    return found;
            } else if (b_[p_] == '<' && p_ + 1 < b_.size() &&
                       (isLetter(b_[p_ + 1]) || (b_[p_ + 1] == '/' && p_ + 2 < b_.size() && isLetter(b_[p_ + 2])))) {
                p_ += b_[p_ + 1] == '/' ? 2 : 1;
                while (p_ < b_.size() && !IsAsciiSpace(b_[p_]) && b_[p_] != '>')
                    ++p_;
                std::string name, value;
                // The attributes of other tags are read only to get past them, so that "<meta" or
                // '>' inside a quoted value is not taken for markup. The loop ends because
                // attribute() moves p_ whenever it returns true.
                while (attribute(name, value)) {
                }
            } else if (at("<!") || at("</") || at("<?")) {
                const std::size_t end = b_.find('>', p_ + 2);
                if (end == std::string_view::npos)
                    return nullptr;
                p_ = end + 1;
            } else {
                // Also steps over the '>' at which attribute() stops.
                ++p_;
            }
        }
        return nullptr;
    }

private:
    static bool isLetter(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }
    // Needs p_ to be no greater than the size, as substr throws beyond it; Run's loop condition
    // sees to that.
    bool at(std::string_view s) const { return b_.substr(p_).starts_with(s); }
    bool atNoCase(std::string_view s) const { return p_ + s.size() <= b_.size() && EqualIgnoringAsciiCase(b_.substr(p_, s.size()), s); }

    // Reads one meta tag's attributes, which may come in any order, and judges them only when all
    // are in, since http-equiv may follow content.
    const TLabel* meta()
    {
        std::vector<std::string> seen;
        bool gotPragma = false;
        // Whether the encoding counts only together with http-equiv="content-type": 1 when it came
        // from content, 0 when from a charset attribute, and -1 while neither has given one.
        int needPragma = -1; // -1 null, 0 false, 1 true
        const TLabel* charset = nullptr;
        std::string name, value;
        while (attribute(name, value)) {
            // The first of a repeated attribute counts.
            if (std::find(seen.begin(), seen.end(), name) != seen.end())
                continue;
            seen.push_back(name);
            if (name == "http-equiv") {
                gotPragma = gotPragma || EqualIgnoringAsciiCase(value, "content-type");
            } else if (name == "content") {
                // An encoding already found is not replaced by one from content, whereas a charset
                // attribute replaces one that content gave, whichever comes first.
                if (!charset)
                    if (const auto label = fromContent(value)) {
                        charset = encodingForLabel(*label);
                        needPragma = 1;
                    }
            } else if (name == "charset") {
                charset = encodingForLabel(value);
                needPragma = 0;
            }
        }
        // content="text/html; charset=latin1" alone is turned down here; with
        // http-equiv="content-type" in the same tag it gives the row of "latin1". An unknown label
        // leaves charset null and is turned down too.
        if (needPragma == -1 || (needPragma == 1 && !gotPragma) || !charset)
            return nullptr;
        return charset;
    }

    // "text/html; charset=latin1" gives latin1.
    static std::optional<std::string> fromContent(std::string_view s)
    {
        std::size_t i = 0;
        // Goes on to the next "charset" when one is not followed by '=': in "charset x;
        // charset=latin1" the first is passed over and the second used.
        while (true) {
            std::size_t found = std::string_view::npos;
            // k + 7 <= s.size() keeps the seven letters inside s, also where s is shorter than
            // that.
            for (std::size_t k = i; k + 7 <= s.size(); ++k)
                if (EqualIgnoringAsciiCase(s.substr(k, 7), "charset")) {
                    found = k;
                    break;
                }
            if (found == std::string_view::npos)
                return std::nullopt;
            i = found + 7;
            while (i < s.size() && IsAsciiSpace(s[i]))
                ++i;
            if (i < s.size() && s[i] == '=')
                break;
        }
        ++i;
        while (i < s.size() && IsAsciiSpace(s[i]))
            ++i;
        if (i >= s.size())
            return std::nullopt;
        if (s[i] == '"' || s[i] == '\'') {
            const std::size_t close = s.find(s[i], i + 1);
            // A quote that is never closed gives no label, not the rest of the text.
            if (close == std::string_view::npos)
                return std::nullopt;
            return std::string(s.substr(i + 1, close - i - 1));
        }
        std::size_t end = i;
        // Without quotes the label ends at a space or ';', so "latin1; x" gives "latin1".
        while (end < s.size() && !IsAsciiSpace(s[end]) && s[end] != ';')
            ++end;
        return std::string(s.substr(i, end - i));
    }

    // The standard's "get an attribute"; false when there is none more.
    bool attribute(std::string& name, std::string& value)
    {
        // The caller uses the same two strings for every attribute, so what the last one left must
        // go; an attribute without a value then has an empty one.
        name.clear();
        value.clear();
        while (p_ < b_.size() && (IsAsciiSpace(b_[p_]) || b_[p_] == '/'))
            ++p_;
        // p_ stays on the '>', so calling again gives false again.
        if (p_ >= b_.size() || b_[p_] == '>')
            return false;
        while (p_ < b_.size()) {
            const char c = b_[p_];
            // An '=' at the very start is part of the name; only after at least one character does
            // it lead to the value.
            if (c == '=' && !name.empty()) {
                ++p_;
                break;
            }
            if (IsAsciiSpace(c)) {
                // Spaces may stand between name and '='. If something else follows them, the
                // attribute has no value and p_ is on the first character of the next one.
                while (p_ < b_.size() && IsAsciiSpace(b_[p_]))
                    ++p_;
                if (p_ < b_.size() && b_[p_] == '=') {
                    ++p_;
                    break;
                }
                return true;
            }
            if (c == '/' || c == '>')
                return true;
            // Names and values are both lowered here, which is why meta() can compare names with
            // == against lower-case words.
            name += AsciiLower(c);
            ++p_;
        }
        while (p_ < b_.size() && IsAsciiSpace(b_[p_]))
            ++p_;
        if (p_ >= b_.size())
            return true;
        if (b_[p_] == '"' || b_[p_] == '\'') {
            const char quote = b_[p_++];
            while (p_ < b_.size() && b_[p_] != quote)
                value += AsciiLower(b_[p_++]);
            // Past the closing quote. Where there was none, p_ ends one beyond the size, so code
            // that follows must compare p_ with < or >= and not with ==.
            ++p_;
            return true;
        }
        // "charset=>" has an empty value, and the '>' is left to end the tag.
        if (b_[p_] == '>')
            return true;
        // A '/' does not end a value without quotes, so content=text/html is read whole.
        while (p_ < b_.size() && !IsAsciiSpace(b_[p_]) && b_[p_] != '>')
            value += AsciiLower(b_[p_++]);
        return true;
    }

    std::string_view b_;
    std::size_t p_ = 0;
};

} // namespace

// Never fails, since each byte has a character: 0x80 becomes U+20AC through the table, and 0xE9 is
// U+00E9, its own value.
std::string Windows1252ToUtf8(std::string_view bytes)
{
    std::string out;
    // A guess at the size for a text mostly of ASCII; out grows if there is more to widen.
    out.reserve(bytes.size() + bytes.size() / 4);
    for (char c : bytes) {
        const auto u = static_cast<unsigned char>(c);
        if (u < 0x80)
            out += c;
        else
            AppendUtf8(out, u < 0xA0 ? HighHalf[u - 0x80] : u);
    }
    return out;
}

// A byte order mark outranks a declaration, and a declaration outranks the guess from the bytes.
// Nothing is returned only when the declared encoding is one that iconv cannot open.
std::optional<std::string> DecodePage(std::string_view bytes)
{
    if (auto bom = byOrderMark(bytes))
        return bom;
    if (const TLabel* declared = TPrescan(bytes).Run()) {
        // A page cannot declare itself UTF-16 in bytes it could read that in: the declaration means UTF-8.
        if (declared->encoding == TEncoding::Utf16Le || declared->encoding == TEncoding::Utf16Be)
            return utf8Repaired(bytes);
        return decodeAs(*declared, bytes);
    }
    return DecodeText(bytes);
}

// Like DecodePage, but with @charset in place of the meta tag. An unknown name there is ignored,
// and the bytes decide.
std::optional<std::string> DecodeStyleSheet(std::string_view bytes)
{
    if (auto bom = byOrderMark(bytes))
        return bom;
    // @charset "name"; exactly so, at the very start.
    if (bytes.starts_with("@charset \"")) {
        // The opening up to and with the quote is 10 bytes, so the name begins there: in @charset
        // "latin1"; the close is at 16 and the name is 6 long. Names of 64 bytes or more are not
        // looked up.
        const std::size_t close = bytes.find("\";", 10);
        if (close != std::string_view::npos && close - 10 < 64)
            if (const TLabel* declared = encodingForLabel(bytes.substr(10, close - 10))) {
                if (declared->encoding == TEncoding::Utf16Le || declared->encoding == TEncoding::Utf16Be)
                    return utf8Repaired(bytes);
                return decodeAs(*declared, bytes);
            }
    }
    return DecodeText(bytes);
}

// The last resort, which always gives a text. It is all or nothing: a single bad sequence makes
// the whole input windows-1252, so "caf" and 0xE9 become "café", but stray bytes in a UTF-8 text
// garble its other accented letters.
std::string DecodeText(std::string_view bytes)
{
    if (bytes.starts_with("\xEF\xBB\xBF"))
        return utf8Repaired(bytes.substr(3));
    if (isUtf8(bytes))
        return std::string(bytes);
    return Windows1252ToUtf8(bytes);
}

// Names the encoding DecodePage would use, so the two must keep the same order of mark,
// declaration and guess. Every name it returns has a row in Labels, so encodingForLabel finds it
// again.
std::string PageEncodingLabel(std::string_view bytes)
{
    if (bytes.starts_with("\xFE\xFF"))
        return "utf-16be";
    if (bytes.starts_with("\xFF\xFE"))
        return "utf-16le";
    if (bytes.starts_with("\xEF\xBB\xBF"))
        return "utf-8";
    if (const TLabel* declared = TPrescan(bytes).Run())
        return declared->encoding == TEncoding::Utf16Le || declared->encoding == TEncoding::Utf16Be ? "utf-8"
                                                                                                    : std::string(declared->label);
    // A page of ASCII alone is taken to be in the default encoding, as a browser takes it.
    const bool ascii = std::all_of(bytes.begin(), bytes.end(), [](char c) { return static_cast<unsigned char>(c) < 0x80; });
    // Empty input counts as ASCII as well, so it gives "windows-1252".
    return !ascii && isUtf8(bytes) ? "utf-8" : "windows-1252";
}

// The order is: mark, protocol, @charset, fallback, UTF-8. Unlike DecodeStyleSheet it does not
// guess from the bytes. encoding is set on every path, even where iconv cannot open the encoding
// and the text comes back empty.
std::string DecodeLinkedStyleSheet(std::string_view bytes, std::string_view protocol, std::string_view fallback, std::string& encoding)
{
    if (bytes.starts_with("\xEF\xBB\xBF") || bytes.starts_with("\xFE\xFF") || bytes.starts_with("\xFF\xFE")) {
        encoding = bytes.starts_with("\xEF\xBB\xBF") ? "utf-8" : bytes.starts_with("\xFE\xFF") ? "utf-16be" : "utf-16le";
        return byOrderMark(bytes).value_or(std::string());
    }
    // An unknown label counts as none, so the next source is tried. UTF-16 is accepted from here
    // and from fallback; only @charset has it turned into UTF-8.
    const TLabel* label = protocol.empty() ? nullptr : encodingForLabel(protocol);
    if (!label && bytes.starts_with("@charset \"")) {
        const std::size_t close = bytes.find("\";", 10);
        if (close != std::string_view::npos && close - 10 < 64)
            if ((label = encodingForLabel(bytes.substr(10, close - 10))))
                // A sheet cannot declare itself UTF-16 in bytes it could read that in: the declaration means UTF-8.
                if (label->encoding == TEncoding::Utf16Le || label->encoding == TEncoding::Utf16Be)
                    label = encodingForLabel("utf-8");
    }
    // Reached also when @charset named something unknown, as the lookup then left label null.
    if (!label && !fallback.empty())
        label = encodingForLabel(fallback);
    // "utf-8" must stay in Labels: label is used below without another test.
    if (!label)
        label = encodingForLabel("utf-8");
    encoding = std::string(label->label);
    return decodeAs(*label, bytes).value_or(std::string());
}

// True for any label in the table, those of the replacement encoding included. It does not try
// iconv, so decoding may still give nothing.
bool KnownEncodingLabel(std::string_view label)
{
    return encodingForLabel(label) != nullptr;
}
