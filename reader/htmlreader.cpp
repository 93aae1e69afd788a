// SPDX-License-Identifier: GPL-3.0-or-later
// A page, or a BODY tag alone, read with an HTML5 parser so that the body is found where a browser finds it, and
// its colours worked out as the browser's cascade works them out.
#include "asciitext.h"
#include "readerinternal.h"

#include <gumbo.h>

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

// A style element a browser applies: no type but text/css, and a media list that holds for the screen.
bool applies(const GumboElement& style, TWorkBudget& budget)
{
    const GumboAttribute* type = gumbo_get_attribute(&style.attributes, "type");
    if (type && !TrimAsciiSpace(type->value).empty() && !EqualIgnoringAsciiCase(TrimAsciiSpace(type->value), "text/css"))
        return false;
    const GumboAttribute* media = gumbo_get_attribute(&style.attributes, "media");
    return !media || MediaListMatches(media->value, budget);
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
bool blankNoscripts(std::string& text, const GumboOutput& output, std::unordered_set<std::size_t>& done)
{
    bool changed = false;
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
                // The raw text runs to the first "</noscript" that a space, '/' or '>' follows.
                std::size_t end = start;
                while (true) {
                    end = text.find("</", end);
                    if (end == std::string::npos) {
                        end = text.size();
                        break;
                    }
                    if (end + 11 <= text.size() && EqualIgnoringAsciiCase(std::string_view(text).substr(end + 2, 8), "noscript")) {
                        const char after = text[end + 10];
                        if (IsAsciiSpace(after) || after == '/' || after == '>')
                            break;
                    }
                    end += 2;
                }
                for (std::size_t k = start; k < end; ++k)
                    if (text[k] != ' ') {
                        text[k] = ' ';
                        changed = true;
                    }
            }
            continue;
        }
        const GumboVector& children = childrenOf(node);
        for (unsigned i = children.length; i-- > 0;)
            pending.push_back(static_cast<const GumboNode*>(children.data[i]));
    }
    return changed;
}

// The elements of gumbo's tree as the cascade sees them, in tree order, without recursion since pages nest deep;
// a template's contents are no children of it. The style elements a browser applies are gathered on the way.
void buildDocument(const GumboOutput& output, TDocument& doc, std::deque<std::string>& names, std::vector<std::string>& sheets,
                   TWorkBudget& budget)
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
            if (applies(e, budget))
                sheets.push_back(std::move(sheet));
        }
        if (node->type == GUMBO_NODE_TEMPLATE)
            continue;
        for (unsigned i = e.children.length; i-- > 0;)
            pending.push_back({static_cast<const GumboNode*>(e.children.data[i]), index});
    }
}

constexpr std::string_view ColorAttributes[BodyRoleCount] = {"bgcolor", "text", "link", "vlink", "alink"};

TReadResult readPage(std::string text, TDuplicateAttributes policy, TWorkBudget& budget, const TReadingLimits& limits)
{
    // Parsed again while noscript elements are found with markup in them.
    TParsed parsed;
    std::unordered_set<std::size_t> blanked;
    for (int pass = 0;; ++pass) {
        parsed = {}; // the last parse's memory goes before the next is made
        parsed = parse(text, budget, limits);
        if (!parsed.output)
            throw TTooComplex{};
        parsed.arena->pending = {};
        if (!blankNoscripts(text, *parsed.output, blanked))
            break;
        // A page needs one more parse for its noscript elements; more only when one hides another, as in a comment.
        if (pass == 2)
            throw TTooComplex{};
    }
    const GumboOutput& output = *parsed.output;

    TDocument doc;
    std::deque<std::string> names;
    std::vector<std::string> sheets;
    buildDocument(output, doc, names, sheets, budget);
    doc.Quirks = output.document->v.document.doc_type_quirks_mode == GUMBO_DOCTYPE_QUIRKS;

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
    for (const std::string& sheet : sheets)
        cascade.AddStyleSheet(sheet);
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
    return ReadPageText(std::move(*decoded), policy, limits);
}

TReadResult ReadPageText(std::string utf8, TDuplicateAttributes policy, const TReadingLimits& limits)
{
    try {
        TWorkBudget budget(StepsFor(limits, utf8.size()), limits.MaxSheetTokens);
        return readPage(std::move(utf8), policy, budget, limits);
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
    return ReadStyleSheetText(*decoded, limits);
}

TReadResult ReadStyleSheetText(std::string_view css, const TReadingLimits& limits)
{
    try {
        TWorkBudget budget(StepsFor(limits, css.size()), limits.MaxSheetTokens);
        // The page a style sheet alone is read for: <!doctype html><style>...</style><body>, in standards mode.
        TDocument doc;
        doc.Root = doc.AddElement(-1, "html", 0);
        const int head = doc.AddElement(doc.Root, "head", 0);
        doc.Elements[std::size_t(doc.AddElement(head, "style", 0))].HasText = true;
        doc.Body = doc.AddElement(doc.Root, "body", 0);
        doc.Link = doc.AddElement(doc.Body, "a", 0);
        doc.AddAttribute(doc.Link, "href", "https://unvisited.invalid/page");
        TStyleCascade cascade(doc, budget);
        cascade.AddStyleSheet(css);
        TReadResult result = cascade.Resolve();
        if (result.Error == TReadError::NothingFound && !cascade.FoundRule())
            return ReadFailure(TReadError::NothingFound, "no CSS rule for the colours of the page or its links");
        return result;
    } catch (const TTooComplex&) {
        return ReadFailure(TReadError::TooComplex, "the style sheet is too complex to read: it nests too deep or asks too much work");
    }
}
