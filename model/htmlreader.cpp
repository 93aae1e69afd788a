// A BODY tag, alone or in a page, read with an HTML5 parser so that it is found where a browser finds it.
#include "asciitext.h"
#include "readerparts.h"

#include <gumbo.h>

#include <chrono>
#include <csetjmp>
#include <cstdlib>
#include <functional>
#include <unordered_set>
#include <vector>

namespace {

// gumbo's own work grows with the square of the nesting depth and of the attributes in one tag (a megabyte of
// nested <div> takes it over a minute), so each parse gets limits, as a browser has: its memory and its time.
constexpr std::size_t ParseMemoryLimit = std::size_t(256) << 20;
constexpr auto ParseTimeLimit = std::chrono::seconds(2);

struct alignas(std::max_align_t) TBlock {
    TBlock* prev;
    TBlock* next;
    std::size_t size;
};

// Every block gumbo allocates, linked, so that a parse abandoned halfway is freed whole; and so is a finished
// one, without gumbo's recursive walk of a tree that may be deep.
struct TParseArena {
    TBlock head{&head, &head, 0};
    std::size_t live = 0;
    unsigned calls = 0;
    std::chrono::steady_clock::time_point deadline = std::chrono::steady_clock::now() + ParseTimeLimit;
    std::jmp_buf escape;

    TParseArena() = default;
    TParseArena(const TParseArena&) = delete;
    TParseArena& operator=(const TParseArena&) = delete;
    ~TParseArena()
    {
        for (TBlock* b = head.next; b != &head;) {
            TBlock* next = b->next;
            std::free(b);
            b = next;
        }
    }
};

extern "C" {

// Leaves the parse by longjmp when a limit is passed: only C frames and trivial ones of ours lie in between.
static void* arenaAllocate(void* userdata, std::size_t size)
{
    auto* arena = static_cast<TParseArena*>(userdata);
    if (size > ParseMemoryLimit - arena->live || (++arena->calls % 16 == 0 && std::chrono::steady_clock::now() > arena->deadline))
        std::longjmp(arena->escape, 1);
    auto* block = static_cast<TBlock*>(std::malloc(sizeof(TBlock) + size));
    if (!block)
        std::longjmp(arena->escape, 1);
    block->size = size;
    block->prev = &arena->head;
    block->next = arena->head.next;
    arena->head.next->prev = block;
    arena->head.next = block;
    arena->live += size;
    return block + 1;
}

static void arenaFree(void* userdata, void* pointer)
{
    if (!pointer)
        return;
    auto* arena = static_cast<TParseArena*>(userdata);
    TBlock* block = static_cast<TBlock*>(pointer) - 1;
    block->prev->next = block->next;
    block->next->prev = block->prev;
    arena->live -= block->size;
    std::free(block);
}

} // extern "C"

// Apart, so that the frame longjmp returns to holds nothing with a destructor.
GumboOutput* parseWithin(TParseArena& arena, const GumboOptions* options, std::string_view text)
{
    if (setjmp(arena.escape) != 0)
        return nullptr;
    return gumbo_parse_with_options(options, text.data(), text.size());
}

std::string_view piece(const GumboStringPiece& p)
{
    return p.data ? std::string_view(p.data, p.length) : std::string_view();
}

// The attribute names of one start tag as written, "<body a=1 B='2'>" giving a and B, read as the HTML
// tokenizer reads them: a name ends at a space, '/', '>' or '='; a value is quoted or runs to a space or '>'.
std::vector<std::string_view> attributeNames(std::string_view text, std::size_t tagStart)
{
    std::vector<std::string_view> names;
    std::size_t i = tagStart + 1;
    while (i < text.size() && !IsAsciiSpace(text[i]) && text[i] != '/' && text[i] != '>')
        ++i;
    while (i < text.size() && text[i] != '>') {
        if (IsAsciiSpace(text[i]) || text[i] == '/') {
            ++i;
            continue;
        }
        // A name may begin with '=', which is then part of it.
        const std::size_t start = i++;
        while (i < text.size() && !IsAsciiSpace(text[i]) && text[i] != '/' && text[i] != '>' && text[i] != '=')
            ++i;
        names.push_back(text.substr(start, i - start));
        while (i < text.size() && IsAsciiSpace(text[i]))
            ++i;
        if (i == text.size() || text[i] != '=')
            continue;
        ++i;
        while (i < text.size() && IsAsciiSpace(text[i]))
            ++i;
        if (i < text.size() && (text[i] == '"' || text[i] == '\'')) {
            const std::size_t close = text.find(text[i], i + 1);
            i = close == std::string_view::npos ? text.size() : close + 1;
        } else {
            while (i < text.size() && !IsAsciiSpace(text[i]) && text[i] != '>')
                ++i;
        }
    }
    return names;
}

std::string shownName(std::string_view name)
{
    for (char c : name)
        if (!((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-' || c == '_'))
            return Quoted(name, 80);
    return std::string(name);
}

// The first attribute the tag at tagStart names twice, in any case, as written the second time.
std::optional<std::string_view> repeatedAttribute(std::string_view text, std::size_t tagStart)
{
    std::unordered_set<std::string> seen;
    for (std::string_view name : attributeNames(text, tagStart))
        if (!seen.insert(AsciiLowered(name)).second)
            return name;
    return std::nullopt;
}

// Where the written BODY tag begins: the body element's own start tag, or, when the element was implied by
// text before it, the later BODY tag its first attribute came from.
std::optional<std::size_t> bodyTagStart(std::string_view text, const GumboElement& body)
{
    // gumbo's pieces point into the text it was given; one that does not is not trusted.
    const auto offset = [&](const GumboStringPiece& p) -> std::optional<std::size_t> {
        if (!p.data || std::less<>{}(p.data, text.data()) || !std::less<>{}(p.data, text.data() + text.size()))
            return std::nullopt;
        return static_cast<std::size_t>(p.data - text.data());
    };
    if (body.original_tag.length > 0)
        return offset(body.original_tag);
    if (body.attributes.length == 0)
        return std::nullopt;
    const auto name = offset(static_cast<const GumboAttribute*>(body.attributes.data[0])->original_name);
    if (!name)
        return std::nullopt;
    std::size_t p = *name;
    while (p > 0 && (IsAsciiSpace(text[p - 1]) || text[p - 1] == '/'))
        --p;
    if (p < 5 || !EqualIgnoringAsciiCase(text.substr(p - 5, 5), "<body"))
        return std::nullopt;
    return p - 5;
}

const GumboNode* bodyElement(const GumboOutput& output)
{
    const GumboVector& children = output.root->v.element.children;
    for (unsigned i = 0; i < children.length; ++i) {
        const auto* node = static_cast<const GumboNode*>(children.data[i]);
        if (node->type == GUMBO_NODE_ELEMENT && node->v.element.tag == GUMBO_TAG_BODY)
            return node;
    }
    return nullptr; // a frameset page
}

// A style element a browser applies to the screen: no type but text/css, no media but all or screen.
bool appliesToScreen(const GumboElement& style)
{
    const GumboAttribute* type = gumbo_get_attribute(&style.attributes, "type");
    if (type && !TrimAsciiSpace(type->value).empty() && !EqualIgnoringAsciiCase(TrimAsciiSpace(type->value), "text/css"))
        return false;
    const GumboAttribute* media = gumbo_get_attribute(&style.attributes, "media");
    const std::string_view m = media ? TrimAsciiSpace(media->value) : std::string_view();
    return m.empty() || EqualIgnoringAsciiCase(m, "all") || EqualIgnoringAsciiCase(m, "screen");
}

// Every style element in document order, walked without recursion since pages nest deep. What a template
// holds is inert, and what noscript holds is not there while scripts run, as in any browser.
void addStyleElements(const GumboNode* document, TStyleCascade& cascade)
{
    std::vector<const GumboNode*> pending{document};
    while (!pending.empty()) {
        const GumboNode* node = pending.back();
        pending.pop_back();
        if (node->type != GUMBO_NODE_ELEMENT && node->type != GUMBO_NODE_DOCUMENT)
            continue;
        const GumboVector& children = node->type == GUMBO_NODE_DOCUMENT ? node->v.document.children : node->v.element.children;
        if (node->type == GUMBO_NODE_ELEMENT && node->v.element.tag == GUMBO_TAG_NOSCRIPT)
            continue;
        if (node->type == GUMBO_NODE_ELEMENT && node->v.element.tag == GUMBO_TAG_STYLE) {
            if (!appliesToScreen(node->v.element))
                continue;
            std::string sheet;
            for (unsigned i = 0; i < children.length; ++i) {
                const auto* child = static_cast<const GumboNode*>(children.data[i]);
                if (child->type == GUMBO_NODE_TEXT || child->type == GUMBO_NODE_WHITESPACE || child->type == GUMBO_NODE_CDATA)
                    sheet += child->v.text.text;
            }
            cascade.AddStyleSheet(sheet);
            continue;
        }
        for (unsigned i = children.length; i-- > 0;)
            pending.push_back(static_cast<const GumboNode*>(children.data[i]));
    }
}

constexpr std::string_view ColorAttributes[SlotCount] = {"bgcolor", "text", "link", "vlink", "alink"};

} // namespace

TReadResult ReadBodyTag(std::string_view text, TDuplicateAttributes policy)
{
    if (auto refused = RefusedText(text))
        return *refused;
    text = WithoutByteOrderMark(text);

    TParseArena arena;
    GumboOptions options = kGumboDefaultOptions;
    options.allocator = arenaAllocate;
    options.deallocator = arenaFree;
    options.userdata = &arena;
    options.max_errors = 0; // no use for them, and a page of errors would keep one block each
    const GumboOutput* output = parseWithin(arena, &options, text);
    if (!output)
        return ReadFailure(TReadError::TooComplex, "the page is too complex to read: the HTML parser needed more than 2 seconds or 256 MB");

    TStyleCascade cascade;
    std::array<std::optional<TStyleCascade::TDeclaration>, SlotCount> attributes;
    const GumboNode* body = bodyElement(*output);
    // gumbo always makes a body element; it was written when its tag was, or when a later BODY tag gave it attributes.
    const bool written = body && (body->v.element.original_tag.length > 0 || body->v.element.attributes.length > 0);
    if (written) {
        const GumboElement& element = body->v.element;
        if (policy == TDuplicateAttributes::Refuse)
            if (const auto start = bodyTagStart(text, element))
                if (const auto repeated = repeatedAttribute(text, *start))
                    return ReadFailure(TReadError::DuplicateAttribute, shownName(*repeated) + " is given twice");
        // gumbo keeps the first of a repeated attribute, as browsers do, and has decoded the entities.
        for (unsigned i = 0; i < element.attributes.length; ++i) {
            const auto* a = static_cast<const GumboAttribute*>(element.attributes.data[i]);
            const std::string_view name = a->name;
            if (name == "style")
                cascade.AddBodyStyle(a->value);
            for (int slot = 0; slot < SlotCount; ++slot)
                if (name == ColorAttributes[slot])
                    attributes[std::size_t(slot)] = TStyleCascade::TDeclaration{a->value, std::string(piece(a->original_name))};
        }
    }
    addStyleElements(output->document, cascade);

    if (!written && !cascade.FoundRule()) {
        const bool bodyMentioned = AsciiLowered(text).find("<body") != std::string::npos;
        return ReadFailure(TReadError::NothingFound,
                           bodyMentioned ? "no BODY tag that a browser would read: one in a comment, a script, a style or an "
                                           "attribute value does not count, nor one without its closing '>'"
                                         : "no BODY tag and no CSS rule for body or links in the page");
    }
    return ResolveSlots(cascade, attributes);
}
