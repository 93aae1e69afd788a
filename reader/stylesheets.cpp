// SPDX-License-Identifier: GPL-3.0-or-later
// The sheets a page names, as Chromium loads them for a file: page. Every sheet counts against the reading's
// limits and budget before it is parsed, so that a page of many links or deep imports costs what its bytes
// cost, and the same page gets the same answer on every run.
#include "stylesheets.h"

#include "asciitext.h"

#include <algorithm>

namespace {

using TUrl = TSheetLoader::TUrl;

bool isAlpha(char c)
{
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}

// The URL standard's clean-up of its input: C0 controls and spaces off both ends, tabs and line breaks out.
std::string cleaned(std::string_view ref)
{
    while (!ref.empty() && static_cast<unsigned char>(ref.front()) <= 0x20)
        ref.remove_prefix(1);
    while (!ref.empty() && static_cast<unsigned char>(ref.back()) <= 0x20)
        ref.remove_suffix(1);
    std::string out;
    for (char c : ref)
        if (c != '\t' && c != '\n' && c != '\r')
            out += c;
    return out;
}

// A path with its "." and ".." segments taken out, as the URL standard takes them out.
std::string withoutDotSegments(std::string_view path)
{
    std::vector<std::string_view> segments;
    std::size_t start = 1;
    bool directory = false;
    while (start <= path.size()) {
        const std::size_t slash = std::min(path.find('/', start), path.size());
        const std::string_view s = path.substr(start, slash - start);
        const bool last = slash == path.size();
        directory = false;
        if (s == "." || EqualIgnoringAsciiCase(s, "%2e")) {
            directory = last;
        } else if (s == ".." || EqualIgnoringAsciiCase(s, ".%2e") || EqualIgnoringAsciiCase(s, "%2e.") ||
                   EqualIgnoringAsciiCase(s, "%2e%2e")) {
            if (!segments.empty())
                segments.pop_back();
            directory = last;
        } else {
            segments.push_back(s);
        }
        start = slash + 1;
    }
    std::string out;
    for (std::string_view s : segments) {
        out += '/';
        out += s;
    }
    if (out.empty() || directory)
        out += '/';
    return out;
}

std::string percentDecoded(std::string_view s)
{
    std::string out;
    out.reserve(s.size());
    for (std::size_t i = 0; i < s.size(); ++i) {
        if (s[i] == '%' && i + 2 < s.size() && HexDigitValue(s[i + 1]) >= 0 && HexDigitValue(s[i + 2]) >= 0) {
            out += char(HexDigitValue(s[i + 1]) * 16 + HexDigitValue(s[i + 2]));
            i += 2;
        } else {
            out += s[i];
        }
    }
    return out;
}

// The Infra standard's forgiving base64; nothing for input it refuses.
std::optional<std::string> base64Decoded(std::string_view in)
{
    std::string s;
    for (char c : in)
        if (!(c == ' ' || c == '\t' || c == '\n' || c == '\f' || c == '\r'))
            s += c;
    if (s.size() % 4 == 0 && s.ends_with('=')) {
        s.pop_back();
        if (s.ends_with('='))
            s.pop_back();
    }
    if (s.size() % 4 == 1)
        return std::nullopt;
    std::string out;
    std::uint32_t bits = 0;
    int count = 0;
    for (char c : s) {
        int v = c >= 'A' && c <= 'Z'   ? c - 'A'
                : c >= 'a' && c <= 'z' ? c - 'a' + 26
                : c >= '0' && c <= '9' ? c - '0' + 52
                : c == '+'             ? 62
                : c == '/'             ? 63
                                       : -1;
        if (v < 0)
            return std::nullopt;
        bits = bits << 6 | std::uint32_t(v);
        count += 6;
        if (count >= 8) {
            count -= 8;
            out += char(bits >> count & 0xFF);
        }
    }
    return out;
}

// A data: URL as the Fetch standard reads it: its MIME type's essence, its charset, its bytes.
struct TDataUrl {
    std::string Essence;
    std::string Charset;
    std::string Bytes;
};

std::optional<TDataUrl> dataUrl(std::string_view rest)
{
    // The fragment is no part of what the URL holds.
    rest = rest.substr(0, rest.find('#'));
    const std::size_t comma = rest.find(',');
    if (comma == std::string_view::npos)
        return std::nullopt;
    std::string mime(TrimAsciiSpace(rest.substr(0, comma)));
    std::string body = percentDecoded(rest.substr(comma + 1));
    // ";base64" at the end of the type, spaces allowed before the word.
    {
        std::size_t end = mime.size();
        if (end >= 6 && EqualIgnoringAsciiCase(std::string_view(mime).substr(end - 6), "base64")) {
            std::size_t k = end - 6;
            while (k > 0 && mime[k - 1] == ' ')
                --k;
            if (k > 0 && mime[k - 1] == ';') {
                mime.resize(k - 1);
                auto decoded = base64Decoded(body);
                if (!decoded)
                    return std::nullopt;
                body = std::move(*decoded);
            }
        }
    }
    if (mime.starts_with(';'))
        mime.insert(0, "text/plain");
    TDataUrl out;
    out.Bytes = std::move(body);
    const std::size_t semicolon = mime.find(';');
    const std::string essence = AsciiLowered(TrimAsciiSpace(std::string_view(mime).substr(0, semicolon)));
    const std::size_t slash = essence.find('/');
    if (slash == std::string::npos || slash == 0 || slash + 1 == essence.size() || essence.find_first_of(" \t,") != std::string::npos) {
        out.Essence = "text/plain";
        out.Charset = "us-ascii";
        return out;
    }
    out.Essence = essence;
    for (std::size_t at = semicolon; at != std::string::npos;) {
        const std::size_t next = mime.find(';', at + 1);
        const std::string_view param = TrimAsciiSpace(std::string_view(mime).substr(at + 1, next - at - 1));
        const std::size_t eq = param.find('=');
        if (eq != std::string_view::npos && EqualIgnoringAsciiCase(TrimAsciiSpace(param.substr(0, eq)), "charset") && out.Charset.empty()) {
            std::string_view value = param.substr(eq + 1);
            if (value.size() >= 2 && value.front() == '"' && value.back() == '"')
                value = value.substr(1, value.size() - 2);
            out.Charset = std::string(value);
        }
        at = next;
    }
    return out;
}

// Whether a file's name says it is a style sheet: Chromium reads a file: sheet only when its extension is .css.
bool cssFileName(std::string_view path)
{
    const std::string_view name = path.substr(path.rfind('/') + 1);
    const std::size_t dot = name.rfind('.');
    return dot != std::string_view::npos && EqualIgnoringAsciiCase(name.substr(dot + 1), "css");
}

std::string key(const TUrl& url)
{
    return (url.Kind == TUrl::TKind::Data ? "data:" : "file:") + url.Text;
}

} // namespace

TUrl TSheetLoader::Resolve(const TUrl& base, std::string_view written)
{
    const std::string ref = cleaned(written);
    TUrl out;
    if (ref.empty())
        return out;
    std::size_t colon = 0;
    if (isAlpha(ref[0])) {
        colon = 1;
        while (colon < ref.size() && (isAlpha(ref[colon]) || (ref[colon] >= '0' && ref[colon] <= '9') || ref[colon] == '+' ||
                                      ref[colon] == '-' || ref[colon] == '.'))
            ++colon;
        if (colon == ref.size() || ref[colon] != ':')
            colon = 0;
    }
    const auto filePath = [](std::string path) {
        path = path.substr(0, path.find_first_of("?#"));
        return withoutDotSegments(path);
    };
    const auto merged = [&](std::string rel) {
        std::replace(rel.begin(), rel.end(), '\\', '/');
        if (rel.starts_with('/'))
            return filePath(rel);
        if (rel.empty() || rel.starts_with('?') || rel.starts_with('#'))
            return base.Text;
        return filePath(base.Text.substr(0, base.Text.rfind('/') + 1) + rel);
    };
    if (colon > 0) {
        const std::string scheme = AsciiLowered(std::string_view(ref).substr(0, colon));
        std::string rest = ref.substr(colon + 1);
        if (scheme == "data") {
            out.Kind = TUrl::TKind::Data;
            out.Text = rest;
        } else if (scheme == "http" || scheme == "https" || scheme == "ftp" || scheme == "ws" || scheme == "wss") {
            out.Kind = TUrl::TKind::Web;
            out.Text = ref;
        } else if (scheme == "file") {
            std::replace(rest.begin(), rest.end(), '\\', '/');
            if (rest.starts_with("//")) {
                const std::size_t slash = std::min(rest.find_first_of("/?#", 2), rest.size());
                const std::string host = AsciiLowered(std::string_view(rest).substr(2, slash - 2));
                if (!host.empty() && host != "localhost") {
                    out.Kind = TUrl::TKind::Web;
                    out.Text = ref;
                    return out;
                }
                rest = rest.substr(slash);
                if (!rest.starts_with('/'))
                    rest = '/' + rest;
            }
            out.Kind = TUrl::TKind::File;
            out.Text = rest.starts_with('/') || base.Kind != TUrl::TKind::File ? filePath(rest.starts_with('/') ? rest : "/" + rest)
                                                                               : merged(rest);
        } else {
            out.Kind = TUrl::TKind::Other;
            out.Text = ref;
        }
        return out;
    }
    switch (base.Kind) {
    case TUrl::TKind::File:
        if (ref.starts_with("//") || ref.starts_with("\\\\") || ref.starts_with("/\\") || ref.starts_with("\\/")) {
            out.Kind = TUrl::TKind::Web;
            out.Text = ref;
        } else {
            out.Kind = TUrl::TKind::File;
            out.Text = merged(ref);
        }
        break;
    case TUrl::TKind::Web:
        out.Kind = TUrl::TKind::Web;
        out.Text = ref;
        break;
    case TUrl::TKind::None:
        // No folder to resolve against: a network-path reference is still the web's.
        if (ref.starts_with("//")) {
            out.Kind = TUrl::TKind::Web;
            out.Text = ref;
        } else {
            out.Text = ref;
        }
        break;
    case TUrl::TKind::Data:
    case TUrl::TKind::Other:
        // A relative URL against a data: sheet resolves to nothing.
        out.Kind = TUrl::TKind::Other;
        out.Text = ref;
        break;
    }
    return out;
}

// The imports of one sheet: against its own URL, one level deeper, with the sheets above it for cycles.
class TSheetLoader::TImports final : public TImportedSheets {
public:
    TImports(TSheetLoader& loader, TUrl url, std::string encoding, int depth, std::vector<std::string> ancestors)
        : loader_(loader), url_(std::move(url)), encoding_(std::move(encoding)), depth_(depth), ancestors_(std::move(ancestors))
    {}
    std::optional<TSheet> Import(std::string_view url) override { return loader_.load(url_, url, encoding_, depth_ + 1, ancestors_); }

private:
    TSheetLoader& loader_;
    TUrl url_;
    std::string encoding_;
    int depth_;
    std::vector<std::string> ancestors_;
};

TSheetLoader::TSheetLoader(const TTextOrigin& origin, TWorkBudget& budget, std::string encoding)
    : origin_(origin), budget_(budget), encoding_(std::move(encoding))
{
    if (!origin_.Path.empty() && origin_.Path.starts_with('/') && origin_.Sheets) {
        // The page's own path as a URL's: what would need escaping in one is escaped.
        page_.Kind = TUrl::TKind::File;
        for (char c : origin_.Path) {
            const auto u = static_cast<unsigned char>(c);
            if (u <= 0x20 || u >= 0x7F || c == '%' || c == '#' || c == '?' || c == '\\') {
                constexpr char hex[] = "0123456789ABCDEF";
                page_.Text += '%';
                page_.Text += hex[u >> 4];
                page_.Text += hex[u & 15];
            } else {
                page_.Text += c;
            }
        }
    }
    base_ = page_;
}

TSheetLoader::~TSheetLoader() = default;

void TSheetLoader::SetBase(std::string_view href)
{
    if (baseSet_)
        return;
    baseSet_ = true;
    const TUrl resolved = Resolve(page_, href);
    if (resolved.Kind == TUrl::TKind::File || resolved.Kind == TUrl::TKind::Web || resolved.Kind == TUrl::TKind::Data ||
        resolved.Kind == TUrl::TKind::Other)
        base_ = resolved;
}

void TSheetLoader::leaveOut(std::string_view ref, TLeftOutReason reason)
{
    // Each sheet is named once, however many links and imports name it.
    std::string url = cleaned(ref);
    if (named_.insert({url, reason}).second)
        leftOut_.push_back({std::move(url), reason});
}

std::optional<TImportedSheets::TSheet> TSheetLoader::Link(std::string_view href, std::string_view charset)
{
    // A link's charset that names no encoding read here gives way to the page's.
    const std::string fallback = KnownEncodingLabel(charset) ? std::string(charset) : encoding_;
    return load(base_, href, fallback, 0, {key(page_)});
}

std::unique_ptr<TImportedSheets> TSheetLoader::StyleElementImports()
{
    return std::make_unique<TImports>(*this, base_, encoding_, 0, std::vector<std::string>{key(page_)});
}

std::unique_ptr<TImportedSheets> TSheetLoader::OwnImports()
{
    return std::make_unique<TImports>(*this, page_, encoding_, 0, std::vector<std::string>{key(page_)});
}

std::optional<TImportedSheets::TSheet> TSheetLoader::load(const TUrl& base, std::string_view ref, std::string_view fallback, int depth,
                                                          const std::vector<std::string>& ancestors)
{
    budget_.Spend(1);
    const TUrl url = Resolve(base, ref);
    switch (url.Kind) {
    case TUrl::TKind::None:
        if (!url.Text.empty())
            leaveOut(ref, TLeftOutReason::NoFolder);
        return std::nullopt;
    case TUrl::TKind::Other: return std::nullopt;
    case TUrl::TKind::Web: leaveOut(ref, TLeftOutReason::Web); return std::nullopt;
    case TUrl::TKind::File:
        if (!origin_.Sheets) {
            leaveOut(ref, TLeftOutReason::NoFolder);
            return std::nullopt;
        }
        break;
    case TUrl::TKind::Data: break;
    }
    const std::string k = key(url);
    // A sheet that imports itself, or one above it, is cut there, as the browser cuts it.
    if (std::find(ancestors.begin(), ancestors.end(), k) != ancestors.end())
        return std::nullopt;
    std::string data, protocol;
    if (url.Kind == TUrl::TKind::File) {
        if (!cssFileName(url.Text))
            return std::nullopt;
    } else {
        auto parsed = dataUrl(url.Text);
        // A data: sheet of another type is refused, as a sheet served with another type is.
        if (!parsed || (parsed->Essence != "text/css" && !quirks_))
            return std::nullopt;
        data = std::move(parsed->Bytes);
        protocol = std::move(parsed->Charset);
    }
    if (depth > MaxImportDepth || sheets_ >= MaxSheets) {
        leaveOut(ref, TLeftOutReason::PastLimit);
        return std::nullopt;
    }
    // A file named by many sheets is read once, and not copied until it is parsed.
    const std::string* bytesOf = &data;
    if (url.Kind == TUrl::TKind::File) {
        auto cached = files_.find(k);
        if (cached == files_.end())
            cached = files_.emplace(k, origin_.Sheets->Read(percentDecoded(url.Text), MaxSheetBytes)).first;
        const TSheetFile& file = cached->second;
        if (file.Status == TSheetFileStatus::TooLarge || (file.Status == TSheetFileStatus::Read && file.Bytes.size() > MaxSheetBytes)) {
            leaveOut(ref, TLeftOutReason::PastLimit);
            return std::nullopt;
        }
        if (file.Status != TSheetFileStatus::Read)
            return std::nullopt;
        bytesOf = &file.Bytes;
    }
    const std::string& bytes = *bytesOf;
    if (bytes.size() > MaxSheetBytes - bytes_) {
        leaveOut(ref, TLeftOutReason::PastLimit);
        return std::nullopt;
    }
    ++sheets_;
    bytes_ += bytes.size();
    budget_.Spend(bytes.size() / 8 + 1);
    TImportedSheets::TSheet sheet;
    std::string encoding;
    sheet.Text = DecodeLinkedStyleSheet(bytes, protocol, fallback, encoding);
    std::vector<std::string> chain = ancestors;
    chain.push_back(k);
    sheet.Imports = std::make_unique<TImports>(*this, url, std::move(encoding), depth, std::move(chain));
    return sheet;
}
