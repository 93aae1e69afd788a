// SPDX-License-Identifier: GPL-3.0-or-later
#include "readers.h"

#include "arguments.h"
#include "asciitext.h"
#include "bodytag.h"
#include "colornames.h"
#include "colorreader.h"
#include "output.h"

#include <algorithm>
#include <string_view>
#include <vector>

namespace {

// Holds the rules that any text must satisfy when it goes through the colour readers and the
// argument loop. RunReaders reads the text under both duplicate policies, compares the results
// with each other and with ParseColor, writes the colours out and reads them back, then passes the
// text to checkArguments, which uses it as option values and as whole command lines. Requests that
// come out of that go on to checkOutcome. The checks return a description of the first broken
// rule, or an empty string when there is none, and callers put their own context in front of it.
std::string hex(TColor c)
{
    static constexpr char digits[] = "0123456789ABCDEF";
    std::string s = "0x";
    // Eight digits, the highest first, so 0xFF8000 shows as 0x00FF8000. The cast to unsigned lets
    // a negative value show its bits: -1 gives 0xFFFFFFFF.
    for (int shift = 28; shift >= 0; shift -= 4)
        s += digits[(static_cast<std::uint32_t>(c) >> shift) & 0xF];
    return s;
}

// Both ends matter: a negative value would pass the upper bound alone.
bool inRange(TColor c)
{
    return c >= 0 && c <= 0xFFFFFF;
}

// A message for the command line: not empty, one line, no control character.
std::string badLine(const std::string& message)
{
    if (message.empty())
        return "an empty message";
    // Without the cast, bytes from 0x80 up, as in UTF-8 text, would be negative where char is
    // signed and would count as control characters.
    for (char c : message)
        if (static_cast<unsigned char>(c) < 0x20 || c == 0x7F)
            return "a control character in the message: " + message;
    return {};
}

std::string describe(const TReadResult& r)
{
    std::string s = r.Kind == TReadKind::Failed     ? "Failed(" + std::to_string(int(r.Error)) + ", " + r.Message + ")"
                    : r.Kind == TReadKind::OneColor ? "OneColor(" + hex(r.Color) + ")"
                                                    : "Slots(";
    // The bracket opened above is closed here, after one entry per slot; a slot the text did not
    // set shows as a dash.
    if (r.Kind == TReadKind::Slots) {
        for (const auto& slot : r.Slots)
            s += (slot ? hex(*slot) : std::string("-")) + " ";
        s += ")";
    }
    return s;
}

// Checks that a result fills in just the fields that belong to its Kind and leaves the others at
// their empty values, so a caller that looks at another field finds no stale colour, error or
// message.
std::string malformed(const TReadResult& r)
{
    switch (r.Kind) {
    case TReadKind::Failed:
        if (r.Error == TReadError::None)
            return "a failure without an error";
        if (r.Color != 0 || r.Slots != TSlotChoices{})
            return "a failure with colours";
        return badLine(r.Message);
    case TReadKind::OneColor:
        if (r.Error != TReadError::None || !r.Message.empty() || r.Slots != TSlotChoices{})
            return "one colour with an error, a message or slots";
        return inRange(r.Color) ? std::string() : "a colour out of range: " + hex(r.Color);
    case TReadKind::Slots:
        if (r.Error != TReadError::None || !r.Message.empty() || r.Color != 0)
            return "slots with an error, a message or one colour";
        // A slot may be unset, since a text need not name every colour; one that is set must be in
        // range.
        for (const auto& slot : r.Slots)
            if (slot && !inRange(*slot))
                return "a slot out of range: " + hex(*slot);
        return {};
    }
    // Reached just when Kind holds a value outside the three enumerators, because each case above
    // returns.
    return "an unknown kind";
}

// Message is left out of the comparison. RunReaders compares it separately for the two policies,
// and not at all for the padded text.
bool sameReading(const TReadResult& a, const TReadResult& b)
{
    return a.Kind == b.Kind && a.Error == b.Error && a.Color == b.Color && a.Slots == b.Slots;
}

// The five colours a result gives over the defaults, as the window and tintaro-tag fill them in.
std::array<TColor, SlotCount> overDefaults(const TReadResult& r)
{
    std::array<TColor, SlotCount> colors = DefaultSlotColors;
    for (int slot = 0; slot < SlotCount; ++slot)
        if (r.Kind == TReadKind::Slots && r.Slots[std::size_t(slot)])
            colors[std::size_t(slot)] = *r.Slots[std::size_t(slot)];
    // A single colour counts as the text colour and the other slots keep their defaults. A failed
    // result would give the defaults unchanged.
    if (r.Kind == TReadKind::OneColor)
        colors[slText] = r.Color;
    return colors;
}

// The text must name every slot: expected has a value in each, so a colour left out fails the
// comparison even when it equals the default. Reading with Refuse also catches an attribute
// written twice.
std::string readsBack(const std::string& what, const std::string& text, const std::array<TColor, SlotCount>& colors)
{
    const TReadResult back = ReadColors(text, TDuplicateAttributes::Refuse);
    TSlotChoices expected;
    for (int slot = 0; slot < SlotCount; ++slot)
        expected[std::size_t(slot)] = colors[std::size_t(slot)];
    if (back.Kind != TReadKind::Slots || back.Slots != expected)
        return what + " does not read back: " + text + " gives " + describe(back);
    return {};
}

std::string checkColor(std::string_view text)
{
    const TParsedColor parsed = ParseColor(text);
    // A colour that was read must survive being written in three forms. A failure, handled below,
    // must carry no colour, one of three known errors and a message fit for one line.
    if (parsed.Error == TColorError::None) {
        if (!inRange(parsed.Color))
            return "ParseColor gives " + hex(parsed.Color);
        const std::string html = ColorToHtml(parsed.Color);
        const std::string rgb = "rgb(" + std::to_string(RedOf(parsed.Color)) + ", " + std::to_string(GreenOf(parsed.Color)) + ", " +
                                std::to_string(BlueOf(parsed.Color)) + ")";
        // Built piece by piece: g++ 12 warns falsely about overlap in " " + s + "\n".
        std::string bare = " ";
        // Copies from index 1, which drops the '#': #FF8000 becomes FF8000 between a space and a
        // line break. ParseColor has to accept both the missing sign and the white space around
        // it.
        bare.append(html, 1);
        bare += '\n';
        for (const std::string& form : {html, rgb, bare}) {
            const TParsedColor again = ParseColor(form);
            if (again.Error != TColorError::None || again.Color != parsed.Color)
                return "the colour " + hex(parsed.Color) + " does not read back from " + form;
        }
        return {};
    }
    if (parsed.Color != 0)
        return "ParseColor fails with a colour";
    if (parsed.Error != TColorError::UnknownColor && parsed.Error != TColorError::MalformedColor &&
        parsed.Error != TColorError::TransparentColor)
        return "ParseColor fails with error " + std::to_string(int(parsed.Error));
    return badLine(ColorErrorMessage(parsed.Error, text, "--text"));
}

// What tintaro-tag prints for a good request holds together: a status of 0 or 1 (3 with style sheets left out
// and nothing else wrong), one-line notes, every role
// --fix settles passes or is named, a role that passed or could not be fixed keeps its colour, and the tag and
// the CSS rules read back to the colours printed.
std::string checkOutcome(const TRequest& request)
{
    const TOutcome outcome = Produce(request);
    // Status 3 is accepted here just when sheets were left out; the exact value is compared
    // further down, once the unfixable roles are counted.
    if (outcome.Status != 0 && outcome.Status != 1 && !(outcome.Status == 3 && !request.LeftOutSheets.empty()))
        return "status " + std::to_string(outcome.Status);
    for (const std::string& note : outcome.Notes)
        if (std::string problem = badLine(note); !problem.empty())
            return "a note: " + problem;
    if (outcome.Output.empty() || outcome.Output.back() != '\n')
        return "the output does not end in a line break";
    std::array<TColor, SlotCount> colors = ComposeColors(request);
    std::size_t unfixable = 0;
    if (request.Fix) {
        // Repeats the fix on the same composed colours with the same options, so that the notes,
        // status and output of Produce can be held against it.
        const TFixOptions options{*request.Fix, request.LinksApart};
        const TFixResult fixed = FixColors(colors, options);
        if (fixed.Colors[slBackground] != colors[slBackground])
            return "--fix moved the background";
        for (const TColorSlot role : {slText, slLink, slVisitedLink, slActiveLink}) {
            // Passing is judged on the fixed colours, with the new background and the other roles
            // in place. Of the four combinations, passing and unmoved must be Kept, passing and
            // moved must be Moved, failing and unmoved must be Unfixable, and failing but moved is
            // wrong under any name.
            const bool passes = RolePasses(fixed.Colors, role, options);
            const bool moved = fixed.Colors[role] != colors[role];
            switch (fixed.Roles[role]) {
            case TRoleFix::Unfixable:
                ++unfixable;
                if (passes || moved)
                    return "--fix names a role unfixable that passes or moved";
                break;
            case TRoleFix::Kept:
                if (!passes || moved)
                    return "--fix kept a role that fails, or moved it";
                break;
            case TRoleFix::Moved:
                if (!passes || !moved)
                    return "--fix moved a role that still fails, or left it";
                break;
            }
        }
        // From here on the output is expected to show the fixed colours, not the ones asked for.
        colors = fixed.Colors;
    }
    const std::size_t leftOut = request.LeftOutSheets.size();
    // One note is due for each sheet left out and each unfixable role, and an unfixable role
    // outranks a sheet in the status. One sheet and two such roles make three notes and status 1;
    // the sheet alone makes one note and status 3; neither makes no note and status 0. Without
    // --fix the count of roles stays 0.
    if (!request.Check && (outcome.Notes.size() != leftOut + unfixable || outcome.Status != (unfixable ? 1 : leftOut ? 3 : 0)))
        return "--fix's notes or status do not match the roles it could not fix and the sheets left out";
    if (request.Check && std::count(outcome.Output.begin(), outcome.Output.end(), '\n') != 7)
        return "--check does not print seven lines";
    // Simulated output is not read back, because colors holds the colours before any simulation.
    if (!request.Check && !request.Simulate && (request.Format == TColorFormat::Tag || request.Format == TColorFormat::CssRules))
        return readsBack("the output", outcome.Output, colors);
    return {};
}

std::string checkArguments(std::string_view text, const TReadResult& takingFirst)
{
    // Both sources hand over the text itself, whatever file name is asked for, so the argument
    // loop runs without touching standard input or the disk. The lambdas refer to the parameter
    // and are good just for the length of this call.
    const TTextSources sources{[&](std::string& t, std::string&) {
                                   t = text;
                                   return true;
                               },
                               [&](const std::string&, std::string& t, std::string&) {
                                   t = text;
                                   return true;
                               }};
    // An empty return means that the arguments were either accepted with colours in range or
    // refused with a proper one-line message. Callers that care which must look at out.Error, and
    // out is overwritten by each run.
    const auto run = [&](const std::vector<std::string_view>& args, TArguments& out) -> std::string {
        out = ParseArguments(args, sources);
        if (!out.Error.empty())
            return badLine(out.Error);
        for (TColor c : ComposeColors(out.Request))
            if (!inRange(c))
                return "the argument loop composes " + hex(c);
        return {};
    };
    TArguments parsed;

    // A colour option takes what ParseColor takes, when the word can be a value at all.
    if (std::string problem = run({"--text", text}, parsed); !problem.empty())
        return "--text TEXT: " + problem;
    const TParsedColor color = ParseColor(text);
    // An empty text or one that starts with a dash may be refused as a value or taken for an
    // option, so for these the agreement with ParseColor is not asked for.
    const bool aValue = !text.empty() && !text.starts_with('-');
    if (aValue && (color.Error == TColorError::None) != parsed.Error.empty())
        return "--text TEXT and ParseColor disagree: " + parsed.Error;
    // Compares the composed request, not just the parsed option, so a colour lost between the two
    // is noticed.
    if (aValue && parsed.Error.empty() && ComposeColors(parsed.Request)[slText] != color.Color)
        return "--text TEXT does not give the text colour";

    // --from TEXT, --from - and --from-file agree with ReadColors, which take the first of a repeated attribute.
    const bool tagRead = takingFirst.Kind == TReadKind::Slots;
    std::vector<std::vector<std::string_view>> froms{{"--from", "-"}, {"--from-file", "page.html"}};
    // The condition also keeps out a text of a lone dash, which would mean standard input here.
    if (aValue)
        froms.push_back({"--from", text});
    for (const std::vector<std::string_view>& args : froms) {
        std::string shown(args[0]);
        shown += ' ';
        shown += args[1] == text ? std::string_view("TEXT") : args[1];
        if (std::string problem = run(args, parsed); !problem.empty())
            return shown + ": " + problem;
        if (tagRead != parsed.Error.empty())
            return shown + " and ReadColors disagree: " + describe(takingFirst) + " against '" + parsed.Error + "'";
        if (tagRead && parsed.Request.FromText != takingFirst.Slots)
            return shown + " gives other colours than ReadColors";
    }

    // The words the new options take: an error of one line, or exactly the word asked for, in any case.
    const struct {
        std::string_view option;
        std::vector<std::string_view> words;
    } worded[] = {{"--fix", {"aa", "aaa"}},
                  {"--simulate", {"protanopia", "deuteranopia", "tritanopia", "achromatopsia"}},
                  {"--format", {"tag", "css", "vars", "scss", "json", "gpl"}}};
    for (const auto& [option, words] : worded) {
        if (std::string problem = run({option, text}, parsed); !problem.empty())
            return std::string(option) + " TEXT: " + problem;
        // The case of the letters must not matter: AA, Aa and aa are the same word for --fix,
        // while "aa " with a space must be refused.
        const bool known = std::any_of(words.begin(), words.end(), [&](std::string_view w) { return EqualIgnoringAsciiCase(w, text); });
        if (aValue && known != parsed.Error.empty())
            return std::string(option) + " TEXT: " + (known ? "refused: " + parsed.Error : "taken");
    }

    // The colours a text gives, fixed at AAA with links apart, seen without colour, and checked.
    if (tagRead) {
        // Two mixes of options, so that checkOutcome sees AAA with links apart and --check in one,
        // and a bare --fix with --simulate in the other.
        for (const std::vector<std::string_view>& args :
             {std::vector<std::string_view>{"--fix=AAA", "--links-apart", "--from", "-", "--check"},
              std::vector<std::string_view>{"--from-file", "page.html", "--fix", "--simulate=achromatopsia"}}) {
            // An error is a failure here even when it is well formed, since the same text has
            // already been read as slots.
            if (std::string problem = run(args, parsed); !problem.empty() || !parsed.Error.empty())
                return "a fix of the text's colours: " + problem + parsed.Error;
            if (std::string problem = checkOutcome(parsed.Request); !problem.empty())
                return "a fix of the text's colours: " + problem;
        }
    }

    // One argument a line: whatever the words, one line of error or colours in range.
    std::vector<std::string_view> words;
    // The <= lets an empty text give one empty word, and a text that ends in a line break an empty
    // last one. For "--fix\naa", 8 bytes, the words are bytes 0 to 4 and 6 to 7; from then becomes
    // 9 and the loop ends.
    for (std::size_t from = 0; from <= text.size();) {
        const std::size_t end = std::min(text.find('\n', from), text.size());
        words.push_back(text.substr(from, end - from));
        from = end + 1;
    }
    if (std::string problem = run(words, parsed); !problem.empty())
        return "one argument a line: " + problem;
    if (parsed.Error.empty()) {
        // Options holds what a slot's own option asked for, and that must win over the colours
        // read from a text and over the defaults.
        for (int slot = 0; slot < SlotCount; ++slot)
            if (const auto& asked = parsed.Request.Options[std::size_t(slot)])
                if (ComposeColors(parsed.Request)[std::size_t(slot)] != *asked)
                    return "an option's colour does not win";
        // A request for help or the version asks for no colours, so there is no outcome to check.
        if (!parsed.Request.Help && !parsed.Request.Version)
            if (std::string problem = checkOutcome(parsed.Request); !problem.empty())
                return "one argument a line: " + problem;
    }
    return {};
}

} // namespace

std::string RunReaders(const std::uint8_t* data, std::size_t size, bool checkSize)
{
    // A view with an explicit length: the bytes may include zeros and need no terminator.
    const std::string_view text(reinterpret_cast<const char*>(data), size);

    if (std::string problem = checkColor(text); !problem.empty())
        return "ParseColor: " + problem;

    const TReadResult refusing = ReadColors(text, TDuplicateAttributes::Refuse);
    const TReadResult takingFirst = ReadColors(text, TDuplicateAttributes::TakeFirst);
    if (std::string problem = malformed(refusing); !problem.empty())
        return "ReadColors (refusing duplicates): " + problem;
    if (std::string problem = malformed(takingFirst); !problem.empty())
        return "ReadColors (taking the first): " + problem;
    // A duplicate is the one thing that may make the policies differ. Taking the first may still
    // fail for another reason, but not for the duplicate. In all other cases even the messages
    // must be equal.
    if (refusing.Error == TReadError::DuplicateAttribute) {
        if (takingFirst.Error == TReadError::DuplicateAttribute)
            return "a duplicate attribute is refused under both policies";
    } else if (!sameReading(refusing, takingFirst) || refusing.Message != takingFirst.Message) {
        return "the policies differ without a duplicate: " + describe(refusing) + " against " + describe(takingFirst);
    }

    const TParsedColor color = ParseColor(text);
    // NotText is the one exception: ReadColors may refuse the bytes as text although ParseColor
    // finds a colour in them.
    if (color.Error == TColorError::None && refusing.Error != TReadError::NotText &&
        (refusing.Kind != TReadKind::OneColor || refusing.Color != color.Color))
        return "ParseColor reads " + hex(color.Color) + " but ReadColors gives " + describe(refusing);

    // These two read a tag or style rules, so a single colour is never a proper answer from them,
    // even where ReadColors would give one.
    for (const TReadResult& direct : {ReadBodyTag(text, TDuplicateAttributes::Refuse), ReadCssRules(text)})
        if (std::string problem = malformed(direct); !problem.empty() || direct.Kind == TReadKind::OneColor)
            return "ReadBodyTag or ReadCssRules: " + (problem.empty() ? "one colour" : problem);

    // Both writers get a full set of colours, the ones read over the defaults, because readsBack
    // expects every slot.
    if (refusing.Kind != TReadKind::Failed) {
        const std::array<TColor, SlotCount> colors = overDefaults(refusing);
        if (std::string problem = readsBack("CssRules", CssRules(colors), colors); !problem.empty())
            return problem;
        std::string tag;
        if (std::string problem = readsBack("BuildBodyTag", BuildBodyTag(colors, tag), colors); !problem.empty())
            return problem;
    }

    if (std::string problem = checkArguments(text, takingFirst); !problem.empty())
        return "arguments: " + problem;

    // A longer text would be cut by the resize below and would no longer be the input under test.
    if (checkSize && size <= MaxReadBytes) {
        std::string padded(text);
        padded.resize(MaxReadBytes + 1, ' ');
        const TReadResult over = ReadColors(padded, TDuplicateAttributes::Refuse);
        // One byte over the limit must be refused for its size, whatever the text says.
        if (over.Error != TReadError::TooLarge)
            return "a text of MaxReadBytes + 1 bytes gives " + describe(over);
        padded.pop_back();
        // A text in UTF-16 is padded with spaces in UTF-16: single bytes would pair into other characters. One
        // with a byte left over has no place for them.
        const bool bigEndian = text.starts_with("\xFE\xFF"), utf16 = bigEndian || text.starts_with("\xFF\xFE");
        // A space is 20 00 in little-endian order and 00 20 in big-endian, so the zero replaces
        // the second or the first byte of each pair. Pairs are counted from the end of the text,
        // which keeps them aligned when its length is even.
        if (utf16)
            for (std::size_t i = text.size(); i + 1 < padded.size(); i += 2)
                padded[i + (bigEndian ? 0 : 1)] = '\0';
        const TReadResult atLimit = ReadColors(padded, TDuplicateAttributes::Refuse);
        // The longer text may be given up as TooComplex; any other change of kind, error or
        // colours is a failure.
        if (!(utf16 && text.size() % 2 != 0) && !sameReading(atLimit, refusing) && atLimit.Error != TReadError::TooComplex)
            return "spaces up to MaxReadBytes change the reading: " + describe(atLimit) + " against " + describe(refusing);
    }
    return {};
}
