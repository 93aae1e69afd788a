// SPDX-License-Identifier: GPL-3.0-or-later
// A page, or a BODY tag alone, read with an HTML5 parser so that the body is found where a browser finds it, and
// its colours worked out as the browser's cascade works them out.
#include "asciitext.h"
#include "readerinternal.h"
#include "stylesheets.h"

#include <gumbo.h>

#include <algorithm>
#include <csetjmp>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <functional>
#include <unordered_set>
#include <vector>

namespace {

// gumbo has no limits of its own, and its work grows with the depth of the elements left open times the tags
// and characters after them (each end tag walks the open elements, each character may too). So each parse is
// measured as it goes, in what it allocates and in the depth of the elements it makes, against limits that
// keep any text of 1 MB within a fraction of a second (readerlimits.h). Counted, not timed: the same text gives
// the same answer.

struct alignas(std::max_align_t) TBlock {
    TBlock* prev;
    TBlock* next;
    std::size_t size;
    int depth;          // a node's depth in the tree, once known; -1 before
    std::uint32_t node; // NodeMark for a block of a node's size
};
constexpr std::uint32_t NodeMark = 0x4E4F4445;

// Every block gumbo allocates is the arena's, so that a parse abandoned halfway is freed whole; and so is a
// finished one, without gumbo's recursive walk of a tree that may be deep. Most are a few bytes (string
// buffers, vectors, nodes): those are cut from large chunks and kept for reuse by size when gumbo frees
// them, a few instructions each where malloc and free cost a hundred; larger ones are malloc's, linked.
constexpr std::size_t SmallBlock = 256; // the largest cut from a chunk
constexpr std::size_t SmallStep = 16;   // their sizes, rounded up to this
constexpr std::size_t ChunkSize = std::size_t(64) << 10;
struct TParseArena {
    TBlock head{&head, &head, 0, -1, 0};
    std::vector<void*> chunks;
    char* chunkFree = nullptr;
    std::size_t chunkLeft = 0;
    TBlock* reusable[SmallBlock / SmallStep + 1] = {}; // freed small blocks by rounded size, linked by next
    std::size_t live = 0;
    TWorkBudget* budget = nullptr;
    std::size_t allocatedSinceSpend = 0;
    int depthLimit = MaxDepth;
    std::size_t memoryLimit = ParseMemoryLimit;
    int deepest = 0;
    // The nodes gumbo made whose parent is not known yet; nodes are found by their size, and told from other
    // blocks of that size by their type (a string's first bytes are no small number) and their parent.
    std::vector<void*> pending;
    const void* document = nullptr;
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
        for (void* chunk : chunks)
            std::free(chunk);
    }

    // A block for size bytes, its header set but for its links; nothing when memory runs out.
    TBlock* take(std::size_t size)
    {
        if (size > SmallBlock) {
            auto* block = static_cast<TBlock*>(std::malloc(sizeof(TBlock) + size));
            if (!block)
                return nullptr;
            block->prev = &head;
            block->next = head.next;
            head.next->prev = block;
            head.next = block;
            return block;
        }
        const std::size_t rounded = (std::max<std::size_t>(size, 1) + SmallStep - 1) / SmallStep;
        TBlock*& list = reusable[rounded];
        TBlock* block = list;
        if (block) {
            list = block->next;
        } else {
            const std::size_t bytes = sizeof(TBlock) + rounded * SmallStep;
            if (chunkLeft < bytes) {
                void* chunk = std::malloc(ChunkSize);
                if (!chunk)
                    return nullptr;
                chunks.push_back(chunk);
                chunkFree = static_cast<char*>(chunk);
                chunkLeft = ChunkSize;
            }
            block = reinterpret_cast<TBlock*>(chunkFree);
            chunkFree += bytes;
            chunkLeft -= bytes;
        }
        block->prev = nullptr;
        return block;
    }

    void give(TBlock* block)
    {
        if (block->size > SmallBlock) {
            block->prev->next = block->next;
            block->next->prev = block->prev;
            std::free(block);
            return;
        }
        TBlock*& list = reusable[(std::max<std::size_t>(block->size, 1) + SmallStep - 1) / SmallStep];
        block->next = list;
        list = block;
    }

    // The depth of the nodes made since the last look, now that gumbo has put them in the tree.
    bool measure()
    {
        std::size_t kept = 0;
        for (void* node : pending) {
            std::uint32_t type = 0;
            std::memcpy(&type, static_cast<char*>(node) + offsetof(GumboNode, type), sizeof type);
            if (type > GUMBO_NODE_TEMPLATE)
                continue; // no node: a string or a vector of the same size
            const GumboNode* parent = nullptr;
            std::memcpy(&parent, static_cast<char*>(node) + offsetof(GumboNode, parent), sizeof parent);
            if (!parent) {
                pending[kept++] = node;
                continue;
            }
            int depth = 1;
            if (parent != document) {
                const TBlock* parentBlock = reinterpret_cast<const TBlock*>(parent) - 1;
                if (parentBlock->node != NodeMark || parentBlock->depth < 0)
                    continue;
                depth = parentBlock->depth + 1;
            }
            (static_cast<TBlock*>(node) - 1)->depth = depth;
            deepest = std::max(deepest, depth);
            if (depth > depthLimit)
                return false;
        }
        pending.resize(std::min<std::size_t>(kept, 64));
        return true;
    }
};

extern "C" {

// Leaves the parse by longjmp when a limit is passed: only C frames and trivial ones of ours lie in between.
static void* arenaAllocate(void* userdata, std::size_t size)
{
    auto* arena = static_cast<TParseArena*>(userdata);
    arena->allocatedSinceSpend += size + 16;
    if (arena->allocatedSinceSpend >= 4096) {
        if (arena->budget->Left() < arena->allocatedSinceSpend / 64)
            std::longjmp(arena->escape, 1);
        arena->budget->Spend(arena->allocatedSinceSpend / 64);
        arena->allocatedSinceSpend %= 64;
    }
    if (size > arena->memoryLimit - arena->live || !arena->measure())
        std::longjmp(arena->escape, 1);
    TBlock* block = arena->take(size);
    if (!block)
        std::longjmp(arena->escape, 1);
    // A block of a node's size is zeroed, so that its parent reads as none until gumbo has set it.
    if (size == sizeof(GumboNode))
        std::memset(static_cast<void*>(block + 1), 0, size);
    block->size = size;
    block->depth = -1;
    block->node = size == sizeof(GumboNode) ? NodeMark : 0;
    arena->live += size;
    if (size == sizeof(GumboNode)) {
        if (!arena->document)
            arena->document = block + 1;
        else
            arena->pending.push_back(block + 1);
    }
    return block + 1;
}

static void arenaFree(void* userdata, void* pointer)
{
    if (!pointer)
        return;
    auto* arena = static_cast<TParseArena*>(userdata);
    TBlock* block = static_cast<TBlock*>(pointer) - 1;
    if (block->size == sizeof(GumboNode))
        std::erase(arena->pending, pointer);
    arena->live -= block->size;
    arena->give(block);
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

// The elements that give the page its style sheets, in tree order, and those that name the preferred set.
struct TSheetOwner {
    enum class TKind : std::uint8_t { Style, Link, DefaultStyle } Kind;
    const GumboElement* Element;
    std::string Text; // a style element's
};
struct TPageSheets {
    std::vector<TSheetOwner> Owners;
    std::optional<std::string> Base; // the first <base href>
};

std::string_view attribute(const GumboElement& e, const char* name)
{
    const GumboAttribute* a = gumbo_get_attribute(&e.attributes, name);
    return a ? std::string_view(a->value) : std::string_view();
}
bool hasAttribute(const GumboElement& e, const char* name)
{
    return gumbo_get_attribute(&e.attributes, name) != nullptr;
}

// A link's rel names a style sheet, and whether an alternate one.
std::pair<bool, bool> linkRel(const GumboElement& link)
{
    bool sheet = false, alternate = false;
    const std::string rel = AsciiLowered(attribute(link, "rel"));
    for (std::size_t i = 0; i < rel.size();) {
        while (i < rel.size() && IsAsciiSpace(rel[i]))
            ++i;
        const std::size_t start = i;
        while (i < rel.size() && !IsAsciiSpace(rel[i]))
            ++i;
        const std::string_view token = std::string_view(rel).substr(start, i - start);
        sheet |= token == "stylesheet";
        alternate |= token == "alternate";
    }
    return {sheet, alternate};
}

// A type a browser reads as CSS: none, or text/css in any case; a style element's with nothing else, not even
// spaces, a link's with spaces and parameters around it.
bool cssType(const GumboElement& e)
{
    std::string_view type = attribute(e, "type");
    if (e.tag == GUMBO_TAG_LINK)
        type = TrimAsciiSpace(TrimAsciiSpace(type).substr(0, TrimAsciiSpace(type).find(';')));
    return type.empty() || EqualIgnoringAsciiCase(type, "text/css");
}

// The name of the preferred style sheet set: the first title of a sheet, or of a default-style meta element.
std::string preferredSet(const std::vector<TSheetOwner>& owners)
{
    for (const TSheetOwner& o : owners) {
        const GumboElement& e = *o.Element;
        std::string_view title;
        switch (o.Kind) {
        case TSheetOwner::TKind::Style:
            if (cssType(e))
                title = attribute(e, "title");
            break;
        case TSheetOwner::TKind::Link:
            // An alternate sheet names no preferred set.
            if (linkRel(e) == std::pair(true, false) && !TrimAsciiSpace(attribute(e, "href")).empty())
                title = attribute(e, "title");
            break;
        case TSheetOwner::TKind::DefaultStyle: title = attribute(e, "content"); break;
        }
        if (!title.empty())
            return std::string(title);
    }
    return {};
}

// Whether an owner's sheet applies: of a type read as CSS, not disabled, in the preferred set or, unless an
// alternate, in none, and with a media list that holds for the screen.
bool applies(const TSheetOwner& owner, const std::string& preferred, TWorkBudget& budget)
{
    const GumboElement& e = *owner.Element;
    if (owner.Kind == TSheetOwner::TKind::DefaultStyle || !cssType(e))
        return false;
    if (owner.Kind == TSheetOwner::TKind::Link) {
        const auto [sheet, alternate] = linkRel(e);
        // An alternate sheet applies only as a member of the preferred set.
        if (!sheet || (alternate && attribute(e, "title").empty()) || hasAttribute(e, "disabled") ||
            TrimAsciiSpace(attribute(e, "href")).empty())
            return false;
    }
    const std::string_view title = attribute(e, "title");
    if (!title.empty() && title != preferred)
        return false;
    return !hasAttribute(e, "media") || MediaListMatches(attribute(e, "media"), budget);
}

// An upper bound of the tags in a text: each '<' that a letter, '/', '!' or '?' follows.
std::size_t tagsIn(std::string_view text)
{
    std::size_t n = 0;
    for (std::size_t i = text.find('<'); i != std::string_view::npos && i + 1 < text.size(); i = text.find('<', i + 1)) {
        const char c = text[i + 1];
        n += (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '/' || c == '!' || c == '?';
    }
    return n;
}

} // namespace

// gumbo compares each attribute name of a tag (an end tag's too) with every name the tag kept before it, and
// each attribute of a later <html> or <body> tag with every one the element already has; neither is counted by
// its allocations. So the comparisons are counted here, on the bytes, before gumbo runs: tags are found as its
// tokenizer finds them, or more (in comments and scripts too), so that the count is never below gumbo's.
std::uint64_t AttributeComparisons(std::string_view text)
{
    std::uint64_t comparisons = 0;
    // A tag's distinct names so far, looked through while they are few and hashed once they are many, so that a
    // page of small tags costs no allocation.
    constexpr std::size_t FewNames = 16;
    std::vector<std::string_view> tagNames;
    std::unordered_set<std::string> manyNames, htmlNames, bodyNames;
    std::vector<std::string> written;
    std::size_t i = 0;
    while ((i = text.find('<', i)) != std::string_view::npos) {
        ++i;
        // An end tag's attributes are compared too, and then dropped.
        const bool endTag = i < text.size() && text[i] == '/';
        i += endTag ? 1 : 0;
        if (i >= text.size() || !((text[i] >= 'a' && text[i] <= 'z') || (text[i] >= 'A' && text[i] <= 'Z')))
            continue;
        const std::size_t nameStart = i;
        while (i < text.size() && !IsAsciiSpace(text[i]) && text[i] != '/' && text[i] != '>')
            ++i;
        const std::string_view tag = text.substr(nameStart, i - nameStart);
        std::unordered_set<std::string>* merged = endTag                                ? nullptr
                                                  : EqualIgnoringAsciiCase(tag, "html") ? &htmlNames
                                                  : EqualIgnoringAsciiCase(tag, "body") ? &bodyNames
                                                                                        : nullptr;
        tagNames.clear();
        if (!manyNames.empty())
            manyNames = {};
        written.clear();
        while (i < text.size() && text[i] != '>') {
            if (IsAsciiSpace(text[i]) || text[i] == '/') {
                ++i;
                continue;
            }
            // A name may begin with '=', which is then part of it.
            const std::size_t start = i++;
            while (i < text.size() && !IsAsciiSpace(text[i]) && text[i] != '/' && text[i] != '>' && text[i] != '=')
                ++i;
            const std::string_view name = text.substr(start, i - start);
            comparisons += tagNames.size();
            bool added = false;
            if (tagNames.size() < FewNames) {
                added = std::none_of(tagNames.begin(), tagNames.end(), [&](std::string_view n) { return EqualIgnoringAsciiCase(n, name); });
            } else {
                if (manyNames.empty())
                    for (std::string_view n : tagNames)
                        manyNames.insert(AsciiLowered(n));
                added = manyNames.insert(AsciiLowered(name)).second;
            }
            if (added) {
                tagNames.push_back(name);
                if (merged)
                    written.push_back(AsciiLowered(name));
            }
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
        if (merged) {
            comparisons += std::uint64_t(written.size()) * merged->size();
            for (std::string& name : written)
                merged->insert(std::move(name));
        }
    }
    return comparisons;
}

namespace {

struct TParsed {
    std::unique_ptr<TParseArena> arena;
    const GumboOutput* output = nullptr;
};

// One parse of text within the budget; nothing when a limit is passed. The depth work and the memory grow
// with the megabytes of the text, as its budget does.
TParsed parse(std::string_view text, TWorkBudget& budget, const TReadingLimits& limits)
{
    TParsed p;
    p.arena = std::make_unique<TParseArena>();
    p.arena->budget = &budget;
    p.arena->memoryLimit = ParseMemoryFor(limits, text.size());
    const std::uint64_t weight = 20 * std::uint64_t(tagsIn(text)) + text.size() + 1;
    p.arena->depthLimit = int(std::min<std::uint64_t>(MaxDepth, DepthWork * LimitScale(limits, text.size()) / weight));
    budget.Spend(text.size() / 8 * limits.ParseStepsPer8);
    GumboOptions options = kGumboDefaultOptions;
    options.allocator = arenaAllocate;
    options.deallocator = arenaFree;
    options.userdata = p.arena.get();
    options.max_errors = 0; // no use for them, and a page of errors would keep one block each
    p.output = parseWithin(*p.arena, &options, text);
    return p;
}

const GumboVector& childrenOf(const GumboNode* node)
{
    return node->type == GUMBO_NODE_DOCUMENT ? node->v.document.children : node->v.element.children;
}

// Scripts run in a browser, so a noscript element's contents are raw text there: no BODY tag or style in it
// counts. gumbo parses as if scripting were off, so those contents are made spaces (the same length, so that
// positions stay) and the page is parsed again, until no noscript element is left with contents of markup.
bool blankNoscripts(std::string& text, const GumboOutput& output, std::unordered_set<std::size_t>& done, TWorkBudget& budget)
{
    bool changed = false;
    // Where each raw text ends: the first "</noscript" after its start that a space, '/' or '>' follows. Found
    // once for the whole text, at the first noscript element, and each byte made a space once, however many
    // noscript elements share an end.
    std::optional<std::vector<std::size_t>> closings;
    const auto findClosings = [&] {
        closings.emplace();
        for (std::size_t end = text.find("</"); end != std::string::npos; end = text.find("</", end + 2))
            if (end + 11 <= text.size() && EqualIgnoringAsciiCase(std::string_view(text).substr(end + 2, 8), "noscript")) {
                const char after = text[end + 10];
                if (IsAsciiSpace(after) || after == '/' || after == '>')
                    closings->push_back(end);
            }
    };
    std::vector<std::pair<std::size_t, std::size_t>> raw;
    std::vector<const GumboNode*> pending{output.document};
    while (!pending.empty()) {
        const GumboNode* node = pending.back();
        pending.pop_back();
        if (node->type != GUMBO_NODE_ELEMENT && node->type != GUMBO_NODE_DOCUMENT)
            continue;
        if (node->type == GUMBO_NODE_ELEMENT && node->v.element.tag == GUMBO_TAG_NOSCRIPT &&
            node->v.element.tag_namespace == GUMBO_NAMESPACE_HTML && node->v.element.original_tag.length > 0) {
            const GumboStringPiece& tag = node->v.element.original_tag;
            const std::size_t start = std::size_t(tag.data - text.data()) + tag.length;
            if (done.insert(start).second) {
                if (!closings)
                    findClosings();
                const auto closing = std::lower_bound(closings->begin(), closings->end(), start);
                raw.push_back({start, closing == closings->end() ? text.size() : *closing});
            }
            continue;
        }
        const GumboVector& children = childrenOf(node);
        for (unsigned i = children.length; i-- > 0;)
            pending.push_back(static_cast<const GumboNode*>(children.data[i]));
    }
    std::sort(raw.begin(), raw.end());
    std::size_t blankedTo = 0;
    for (const auto& [start, end] : raw) {
        budget.Spend(1 + (end - std::min(end, std::max(start, blankedTo))) / 64);
        for (std::size_t k = std::max(start, blankedTo); k < end; ++k)
            if (text[k] != ' ') {
                text[k] = ' ';
                changed = true;
            }
        blankedTo = std::max(blankedTo, end);
    }
    return changed;
}

// The elements of gumbo's tree as the cascade sees them, in tree order, without recursion since pages nest deep;
// a template's contents are no children of it. The style elements a browser applies are gathered on the way.
void buildDocument(const GumboOutput& output, TDocument& doc, std::deque<std::string>& names, TPageSheets& sheets, TWorkBudget& budget)
{
    struct TItem {
        const GumboNode* node;
        int parent;
    };
    std::vector<TItem> pending{{output.root, -1}};
    while (!pending.empty()) {
        const auto [node, parent] = pending.back();
        pending.pop_back();
        budget.Spend(1);
        if (node->type == GUMBO_NODE_TEXT || node->type == GUMBO_NODE_WHITESPACE || node->type == GUMBO_NODE_CDATA) {
            if (parent >= 0)
                doc.Elements[std::size_t(parent)].HasText = true;
            continue;
        }
        if (node->type != GUMBO_NODE_ELEMENT && node->type != GUMBO_NODE_TEMPLATE)
            continue;
        const GumboElement& e = node->v.element;
        std::string_view name = gumbo_normalized_tagname(e.tag);
        if (e.tag == GUMBO_TAG_UNKNOWN || name.empty()) {
            GumboStringPiece original = e.original_tag;
            gumbo_tag_from_original_text(&original);
            names.push_back(AsciiLowered(piece(original)));
            name = names.back();
        }
        const std::uint8_t ns = e.tag_namespace == GUMBO_NAMESPACE_SVG ? 1 : e.tag_namespace == GUMBO_NAMESPACE_MATHML ? 2 : 0;
        const int index = doc.AddElement(parent, name, ns);
        for (unsigned i = 0; i < e.attributes.length; ++i) {
            const auto* a = static_cast<const GumboAttribute*>(e.attributes.data[i]);
            doc.AddAttribute(index, a->name, a->value);
        }
        if (parent < 0)
            doc.Root = index;
        else if (parent == doc.Root && doc.Body < 0 && ns == 0 && (e.tag == GUMBO_TAG_BODY || e.tag == GUMBO_TAG_FRAMESET))
            doc.Body = index;
        if (e.tag == GUMBO_TAG_STYLE && (ns == 0 || ns == 1)) {
            std::string sheet;
            for (unsigned i = 0; i < e.children.length; ++i) {
                const auto* child = static_cast<const GumboNode*>(e.children.data[i]);
                if (child->type == GUMBO_NODE_TEXT || child->type == GUMBO_NODE_WHITESPACE || child->type == GUMBO_NODE_CDATA)
                    sheet += child->v.text.text;
            }
            sheets.Owners.push_back({TSheetOwner::TKind::Style, &e, std::move(sheet)});
        }
        if (ns == 0 && e.tag == GUMBO_TAG_LINK)
            sheets.Owners.push_back({TSheetOwner::TKind::Link, &e, {}});
        if (ns == 0 && e.tag == GUMBO_TAG_BASE && !sheets.Base && hasAttribute(e, "href"))
            sheets.Base = std::string(attribute(e, "href"));
        if (ns == 0 && e.tag == GUMBO_TAG_META && EqualIgnoringAsciiCase(attribute(e, "http-equiv"), "default-style"))
            sheets.Owners.push_back({TSheetOwner::TKind::DefaultStyle, &e, {}});
        if (node->type == GUMBO_NODE_TEMPLATE)
            continue;
        for (unsigned i = e.children.length; i-- > 0;)
            pending.push_back({static_cast<const GumboNode*>(e.children.data[i]), index});
    }
}

constexpr std::string_view ColorAttributes[BodyRoleCount] = {"bgcolor", "text", "link", "vlink", "alink"};

TReadResult readPage(std::string text, TDuplicateAttributes policy, TWorkBudget& budget, TSheetLoader& loader, const TReadingLimits& limits)
{
    // Parsed again while noscript elements are found with markup in them; the parses' attribute comparisons are
    // counted together.
    TParsed parsed;
    std::unordered_set<std::size_t> blanked;
    std::uint64_t comparisons = 0;
    for (int pass = 0;; ++pass) {
        comparisons += AttributeComparisons(text);
        if (comparisons > MaxAttributeComparisons)
            throw TTooComplex{};
        parsed = {}; // the last parse's memory goes before the next is made
        parsed = parse(text, budget, limits);
        if (!parsed.output)
            throw TTooComplex{};
        parsed.arena->pending = {};
        if (!blankNoscripts(text, *parsed.output, blanked, budget))
            break;
        // A page needs one more parse for its noscript elements; more only when one hides another, as in a comment.
        if (pass + 1 == MaxParses)
            throw TTooComplex{};
    }
    const GumboOutput& output = *parsed.output;

    TDocument doc;
    std::deque<std::string> names;
    TPageSheets sheets;
    buildDocument(output, doc, names, sheets, budget);
    doc.Quirks = output.document->v.document.doc_type_quirks_mode == GUMBO_DOCTYPE_QUIRKS;
    if (sheets.Base)
        loader.SetBase(*sheets.Base);
    loader.SetQuirks(doc.Quirks);

    // gumbo always makes a body element; it was written when its tag was, or when a later BODY tag gave it attributes.
    const GumboNode* bodyNode = nullptr;
    const GumboVector& rootChildren = output.root->v.element.children;
    for (unsigned i = 0; i < rootChildren.length; ++i) {
        const auto* n = static_cast<const GumboNode*>(rootChildren.data[i]);
        if (n->type == GUMBO_NODE_ELEMENT && (n->v.element.tag == GUMBO_TAG_BODY || n->v.element.tag == GUMBO_TAG_FRAMESET)) {
            bodyNode = n;
            break;
        }
    }
    const bool isBody = bodyNode && bodyNode->v.element.tag == GUMBO_TAG_BODY;
    const bool written = isBody && (bodyNode->v.element.original_tag.length > 0 || bodyNode->v.element.attributes.length > 0);
    if (written && policy == TDuplicateAttributes::Refuse)
        if (const auto start = bodyTagStart(text, bodyNode->v.element))
            if (const auto repeated = repeatedAttribute(text, *start))
                return ReadFailure(TReadError::DuplicateAttribute, shownName(*repeated) + " is given twice");

    if (doc.Body >= 0) {
        doc.Link = doc.AddElement(doc.Body, "a", 0);
        doc.AddAttribute(doc.Link, "href", "https://unvisited.invalid/page");
    }
    TStyleCascade cascade(doc, budget);
    const std::string preferred = preferredSet(sheets.Owners);
    for (const TSheetOwner& owner : sheets.Owners) {
        if (!applies(owner, preferred, budget))
            continue;
        if (owner.Kind == TSheetOwner::TKind::Style) {
            cascade.AddStyleSheet(owner.Text, loader.StyleElementImports().get());
        } else if (auto sheet = loader.Link(attribute(*owner.Element, "href"), attribute(*owner.Element, "charset"))) {
            cascade.AddStyleSheet(sheet->Text, sheet->Imports.get());
        }
    }
    if (const std::string_view* style = doc.Attribute(doc.Root, "style"))
        cascade.AddStyleAttribute(doc.Root, *style);
    if (isBody) {
        // gumbo keeps the first of a repeated attribute, as browsers do, and has decoded the entities.
        std::array<std::optional<TColor>, BodyRoleCount> colors;
        std::array<std::string, BodyRoleCount> attributeNamesWritten;
        const GumboElement& body = bodyNode->v.element;
        for (unsigned i = 0; i < body.attributes.length; ++i) {
            const auto* a = static_cast<const GumboAttribute*>(body.attributes.data[i]);
            for (int slot = 0; slot < BodyRoleCount; ++slot)
                if (std::string_view(a->name) == ColorAttributes[slot]) {
                    colors[std::size_t(slot)] = ParseLegacyColor(a->value);
                    attributeNamesWritten[std::size_t(slot)] = std::string(piece(a->original_name));
                }
        }
        cascade.SetBodyAttributes(colors, attributeNamesWritten);
        if (const std::string_view* style = doc.Attribute(doc.Body, "style"))
            cascade.AddStyleAttribute(doc.Body, *style);
    }
    TReadResult result = cascade.Resolve();
    if (result.Error == TReadError::NothingFound && !written && !cascade.FoundRule()) {
        const bool bodyMentioned = AsciiLowered(text).find("<body") != std::string::npos;
        return ReadFailure(TReadError::NothingFound,
                           bodyMentioned ? "no BODY tag that a browser would read: one in a comment, a script, a style or an "
                                           "attribute value does not count, nor one without its closing '>'"
                                         : "no BODY tag and no CSS rule for body or links in the page");
    }
    return result;
}

} // namespace

TReadResult ReadBodyTag(std::string_view text, TDuplicateAttributes policy, const TReadingLimits& limits)
{
    if (auto refused = RefusedText(text, limits))
        return *refused;
    auto decoded = DecodePage(text);
    if (!decoded)
        return ReadFailure(TReadError::NotText, "the page declares a character set that cannot be read here");
    return ReadPageText(std::move(*decoded), policy, {}, {}, limits);
}

TReadResult ReadPageText(std::string utf8, TDuplicateAttributes policy, const TTextOrigin& origin, std::string encoding,
                         const TReadingLimits& limits)
{
    try {
        TWorkBudget budget(StepsFor(limits, utf8.size()), limits.MaxSheetTokens);
        TSheetLoader loader(origin, budget, std::move(encoding));
        TReadResult result = readPage(std::move(utf8), policy, budget, loader, limits);
        result.LeftOut = loader.LeftOut();
        return result;
    } catch (const TTooComplex&) {
        return ReadFailure(TReadError::TooComplex, "the page is too complex to read: it nests too deep or asks too much work");
    }
}

TReadResult ReadCssRules(std::string_view text, const TReadingLimits& limits)
{
    if (auto refused = RefusedText(text, limits))
        return *refused;
    const auto decoded = DecodeStyleSheet(text);
    if (!decoded)
        return ReadFailure(TReadError::NotText, "the style sheet declares a character set that cannot be read here");
    return ReadStyleSheetText(*decoded, {}, {}, limits);
}

TReadResult ReadStyleSheetText(std::string_view css, const TTextOrigin& origin, std::string encoding, const TReadingLimits& limits)
{
    try {
        TWorkBudget budget(StepsFor(limits, css.size()), limits.MaxSheetTokens);
        TSheetLoader loader(origin, budget, std::move(encoding));
        // The page a style sheet alone is read for: <!doctype html><style>...</style><body>, in standards mode.
        TDocument doc;
        doc.Root = doc.AddElement(-1, "html", 0);
        const int head = doc.AddElement(doc.Root, "head", 0);
        doc.Elements[std::size_t(doc.AddElement(head, "style", 0))].HasText = true;
        doc.Body = doc.AddElement(doc.Root, "body", 0);
        doc.Link = doc.AddElement(doc.Body, "a", 0);
        doc.AddAttribute(doc.Link, "href", "https://unvisited.invalid/page");
        TStyleCascade cascade(doc, budget);
        cascade.AddStyleSheet(css, loader.OwnImports().get());
        TReadResult result = cascade.Resolve();
        if (result.Error == TReadError::NothingFound && !cascade.FoundRule())
            result = ReadFailure(TReadError::NothingFound, "no CSS rule for the colours of the page or its links");
        result.LeftOut = loader.LeftOut();
        return result;
    } catch (const TTooComplex&) {
        return ReadFailure(TReadError::TooComplex, "the style sheet is too complex to read: it nests too deep or asks too much work");
    }
}
