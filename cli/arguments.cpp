// SPDX-License-Identifier: GPL-3.0-or-later
#include "arguments.h"

#include "asciitext.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <optional>

namespace {

// The words --format, --simulate and --fix take, in the order of their enumerations.
constexpr std::string_view FormatWords[ColorFormatCount] = {"tag", "css", "vars", "scss", "json", "gpl"};
constexpr std::string_view VisionWords[VisionCount] = {"protanopia", "deuteranopia", "tritanopia", "achromatopsia"};
constexpr std::string_view LevelWords[] = {"AA", "AAA"};

// Thrown for a bad argument; carries the one line the user sees after "tintaro-tag: ".
struct TBadInput {
    std::string Message;
    std::vector<std::string> Notes = {}; // lines after it, the style sheets left out
};

TColor colorArgument(std::string_view option, std::string_view value)
{
    const TParsedColor parsed = ParseColor(value);
    if (parsed.Error == TColorError::None)
        return parsed.Color;
    std::string message = ColorErrorMessage(parsed.Error, value, "--" + std::string(option));
    if (parsed.Error == TColorError::UnknownColor)
        message += " (use #RRGGBB, RRGGBB, #RGB, a CSS colour name, rgb() or hsl())";
    throw TBadInput{message};
}

// The index of value among words, ASCII case ignored; throws with the words listed when it is none of them.
template <std::size_t N>
std::size_t wordArgument(const std::string& shown, const char* what, std::string_view value, const std::string_view (&words)[N])
{
    for (std::size_t i = 0; i < N; ++i)
        if (EqualIgnoringAsciiCase(value, words[i]))
            return i;
    std::string choices;
    // Joins the words as a sentence would: "AA or AAA", or "protanopia, deuteranopia, tritanopia
    // or achromatopsia".
    for (std::size_t i = 0; i < N; ++i)
        choices += std::string(i == 0 ? "" : i + 1 == N ? " or " : ", ") + std::string(words[i]);
    throw TBadInput{"unknown " + std::string(what) + " " + Quoted(value) + " for " + shown + " (use " + choices + ")"};
}

// What no single option says: the options that do not go together.
void checkTogether(const TRequest& r)
{
    if (!r.FormatOption.empty() && r.Check && r.Format != TColorFormat::Json)
        throw TBadInput{r.FormatOption + " and --check cannot be used together (--check reports as text, or with --format=json)"};
    if (r.LinksApart && !r.Fix && !r.Check)
        throw TBadInput{"--links-apart goes with --fix or --check"};
}

// One line for a sheet not read, after "tintaro-tag: ".
std::string leftOutLine(std::string_view shown, const TLeftOutSheet& sheet)
{
    std::string why;
    switch (sheet.Reason) {
    case TLeftOutReason::Web: why = "nothing is read from the web"; break;
    case TLeftOutReason::NoFolder: why = "a text not read from a file has no folder to read it from"; break;
    case TLeftOutReason::PastLimit:
        why = "past the limits of " + std::to_string(MaxSheets) + " sheets, " + std::to_string(MaxSheetBytes / 1024 / 1024) +
              " MB of sheets and imports " + std::to_string(MaxImportDepth) + " deep";
        break;
    }
    return std::string(shown) + ": the style sheet " + Quoted(sheet.Url, 200) + " was not read: " + why;
}

TSlotChoices colorsOfText(std::string_view shown, std::string_view text, const TTextOrigin& origin, const TReadingLimits& limits,
                          std::vector<std::string>& leftOut)
{
    const TReadResult read = ReadColors(text, TDuplicateAttributes::TakeFirst, origin, limits);
    leftOut.clear();
    for (const TLeftOutSheet& sheet : read.LeftOut)
        leftOut.push_back(leftOutLine(shown, sheet));
    switch (read.Kind) {
    case TReadKind::Failed: throw TBadInput{std::string(shown) + ": " + read.Message, leftOut};
    // One bare colour names no slot; it is not a tag.
    case TReadKind::OneColor:
        throw TBadInput{std::string(shown) + ": one colour is no BODY tag; give it to --bgcolor, --text or another colour option"};
    case TReadKind::Slots: break;
    }
    return read.Slots;
}

} // namespace

// The request as the arguments build it, and what the loop must remember between them.
struct TParse {
    TRequest Request;
    const TTextSources& Sources;
    bool StandardInputRead = false;
};

namespace {

template <TColorSlot S> void setColor(TParse& p, std::string_view shown, std::string_view value)
{
    p.Request.Options[S] = colorArgument(shown.substr(2), value);
}

void setFromText(TParse& p, std::string_view shown, std::string_view value)
{
    std::string text, error;
    TTextOrigin origin;
    if (value == "-") {
        if (p.StandardInputRead)
            throw TBadInput{"standard input can be read only once"};
        p.StandardInputRead = true;
        if (!p.Sources.StandardInput(text, error))
            throw TBadInput{std::string(shown) + ": cannot read standard input: " + error};
    } else if (shown == "--from-file") {
        if (!p.Sources.File(std::string(value), text, error))
            throw TBadInput{std::string(shown) + ": cannot read " + Quoted(value) + ": " + error};
        // The page's sheets are read from beside it, as a browser reads them for a file: URL.
        if (p.Sources.Sheets) {
            std::error_code failed;
            const std::filesystem::path absolute = std::filesystem::absolute(std::filesystem::path(value), failed);
            if (!failed)
                origin = TTextOrigin{absolute.lexically_normal().string(), p.Sources.Sheets};
        }
    } else {
        text = value;
    }
    // A file, or standard input (a file piped in), may be as large as a file; a text in an argument, a paste's.
    const TReadingLimits& limits = shown == "--from-file" || value == "-" ? CommandLineFileLimits : PasteLimits;
    p.Request.FromText = colorsOfText(shown, text, origin, limits, p.Request.LeftOutSheets);
}

void setFormat(TParse& p, std::string_view shown, std::string_view value)
{
    p.Request.Format = static_cast<TColorFormat>(wordArgument(std::string(shown), "format", value, FormatWords));
    p.Request.FormatOption = shown;
}

void setCss(TParse& p, std::string_view shown, std::string_view)
{
    p.Request.Format = TColorFormat::CssRules;
    p.Request.FormatOption = shown;
}

void setFix(TParse& p, std::string_view shown, std::string_view value)
{
    p.Request.Fix =
        value.empty() ? TContrastLevel::AA : static_cast<TContrastLevel>(wordArgument(std::string(shown), "level", value, LevelWords));
}

void setSimulate(TParse& p, std::string_view shown, std::string_view value)
{
    p.Request.Simulate = static_cast<TVision>(wordArgument(std::string(shown), "vision", value, VisionWords));
}

template <bool TRequest::*Flag> void setFlag(TParse& p, std::string_view, std::string_view)
{
    p.Request.*Flag = true;
}

using K = TValueKind;

// The help's text stands here a line of the help a line of the source, as it prints.
// clang-format off
const TOption Table[] = {
    {"bgcolor", 0, K::Color, false, "C", "a colour", {}, setColor<slBackground>, "page background", slBackground},
    {"text", 0, K::Color, false, "C", "a colour", {}, setColor<slText>, "normal text", slText},
    {"link", 0, K::Color, false, "C", "a colour", {}, setColor<slLink>, "unvisited links", slLink},
    {"vlink", 0, K::Color, false, "C", "a colour", {}, setColor<slVisitedLink>, "visited links", slVisitedLink},
    {"alink", 0, K::Color, false, "C", "a colour", {}, setColor<slActiveLink>, "active links", slActiveLink},
    {"from", 0, K::Text, false, "TEXT", "a BODY tag, a page or CSS", {}, setFromText,
     "take the colours of a BODY tag, a whole HTML page or\n"
     "CSS rules; '-' reads them from standard input. The\n"
     "options above still win over them", {}},
    {"from-file", 0, K::File, false, "FILE", "a file name", {}, setFromText,
     "the same, read from FILE ('-' for standard input)", {}},
    {"format", 0, K::Word, false, "FORM", "a format", FormatWords, setFormat,
     "print the colours as FORM: tag (the default), css (CSS\n"
     "rules), vars (CSS custom properties), scss (SCSS\n"
     "variables), json, or gpl (a GIMP and Inkscape palette)", {}},
    {"css", 0, K::None, false, "", "", {}, setCss, "the same as --format=css", {}},
    {"fix", 0, K::Word, true, "LEVEL", "a level", LevelWords, setFix,
     "move each colour that fails against the background to\n"
     "the nearest colour (in OKLab) that passes; LEVEL is AA\n"
     "(4.5:1, the default) or AAA (7:1). The background never\n"
     "moves; the text is fixed first, the links after it", {}},
    {"links-apart", 0, K::None, false, "", "", {}, setFlag<&TRequest::LinksApart>,
     "for links without an underline: with --fix, each link\n"
     "must also reach 3:1 against the normal text, and the\n"
     "text moves where the links need it to; with --check,\n"
     "each link that does not fails and is named", {}},
    {"simulate", 0, K::Word, false, "VISION", "a vision", VisionWords, setSimulate,
     "the colours as a reader with VISION sees them:\n"
     "protanopia, deuteranopia, tritanopia or achromatopsia\n"
     "(after --fix, when both are given)", {}},
    {"check", 0, K::None, false, "", "", {}, setFlag<&TRequest::Check>, "print the contrast ratios instead of the colours,\n"
     "as text or, with --format=json, as JSON", {}},
    {"help", 'h', K::None, false, "", "", {}, setFlag<&TRequest::Help>, "print this help and exit", {}},
    {"version", 'V', K::None, false, "", "", {}, setFlag<&TRequest::Version>, "print the version and exit", {}},
};
// clang-format on

const TOption* findOption(std::string_view name)
{
    for (const TOption& o : Table)
        if (o.Name == name)
            return &o;
    return nullptr;
}

const TOption* findShort(char letter)
{
    for (const TOption& o : Table)
        if (o.Short && o.Short == letter)
            return &o;
    return nullptr;
}

// The option an argument names and the value it carries after '=', if any; throws for an unknown one.
std::pair<const TOption*, std::optional<std::string_view>> optionOf(std::string_view arg)
{
    if (arg.size() == 2 && arg[0] == '-' && arg[1] != '-')
        if (const TOption* o = findShort(arg[1]))
            return {o, std::nullopt};
    if (!arg.starts_with("--"))
        throw TBadInput{"unknown option " + Quoted(arg) + "; see 'tintaro-tag --help'"};
    const std::size_t eq = arg.find('=');
    const std::string_view name = arg.substr(2, eq == std::string_view::npos ? std::string_view::npos : eq - 2);
    const TOption* o = findOption(name);
    if (!o)
        throw TBadInput{"unknown option " + Quoted("--" + std::string(name)) + "; see 'tintaro-tag --help'"};
    if (eq == std::string_view::npos)
        return {o, std::nullopt};
    return {o, arg.substr(eq + 1)};
}

// The value of option o given at args[i], taking the next argument when it is the value; empty for a flag
// and for an optional value left out, and throws when a value is needed and missing.
std::string_view valueOf(const TOption& o, std::optional<std::string_view> attached, const std::vector<std::string_view>& args,
                         std::size_t& i)
{
    const std::string shown = "--" + std::string(o.Name);
    if (o.Kind == TValueKind::None) {
        if (attached)
            throw TBadInput{"option '" + shown + "' takes no value"};
        return {};
    }
    std::string_view value;
    // No colour, tag or CSS begins with '-', so such a word is the next option, not this one's value;
    // only "-" alone, standard input, is a value for --from and --from-file.
    const bool next = i + 1 < args.size();
    const bool standardInput = o.Kind == TValueKind::Text || o.Kind == TValueKind::File;
    if (attached)
        value = *attached;
    else if (next && (!args[i + 1].starts_with('-') || (standardInput && args[i + 1] == "-")))
        value = args[++i];
    else if (o.ValueOptional)
        return {};
    if (value.empty())
        throw TBadInput{"option '" + shown + "' needs " + std::string(o.Needs)};
    return value;
}

// The whole loop; throws TBadInput at the first bad argument.
TRequest parse(const std::vector<std::string_view>& args, const TTextSources& sources)
{
    TParse p{{}, sources};
    bool optionsEnded = false;
    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string_view arg = args[i];
        if (!optionsEnded && arg == "--") {
            optionsEnded = true;
            continue;
        }
        if (optionsEnded || !arg.starts_with('-') || arg == "-")
            throw TBadInput{"unexpected argument " + Quoted(arg) + "; see 'tintaro-tag --help'"};
        const auto [option, attached] = optionOf(arg);
        const std::string_view value = valueOf(*option, attached, args, i);
        option->Set(p, "--" + std::string(option->Name), value);
    }
    checkTogether(p.Request);
    return p.Request;
}

} // namespace

std::span<const TOption> Options()
{
    return Table;
}

TArguments ParseArguments(const std::vector<std::string_view>& args, const TTextSources& sources)
{
    TArguments parsed;
    try {
        parsed.Request = parse(args, sources);
    } catch (const TBadInput& bad) {
        parsed.Error = bad.Message;
        parsed.ErrorNotes = bad.Notes;
    }
    return parsed;
}

std::array<TColor, SlotCount> ComposeColors(const TRequest& request)
{
    TColorState state;
    state.InitColorState();
    for (int slot = slBackground; slot <= slActiveLink; ++slot) {
        const auto i = static_cast<std::size_t>(slot);
        // The option is asked first: with --text=navy and a page whose text is red, the slot
        // becomes navy. A slot that neither sets is skipped and keeps what InitColorState gave it.
        const std::optional<TColor> color = request.Options[i] ? request.Options[i] : request.FromText[i];
        if (!color)
            continue;
        // The state is worked one slot at a time: select it, set all three components, then store.
        // Storing sooner would leave out the components not yet set.
        state.SelectSlot(static_cast<TColorSlot>(slot));
        state.SetComponent(TComponent::Red, static_cast<std::int16_t>(RedOf(*color)));
        state.SetComponent(TComponent::Green, static_cast<std::int16_t>(GreenOf(*color)));
        state.SetComponent(TComponent::Blue, static_cast<std::int16_t>(BlueOf(*color)));
        state.StoreEditColor();
    }
    return state.SlotColors;
}

bool ReadStream(std::FILE* stream, std::string& text, std::string& error)
{
    text.clear();
    errno = 0;
    char buffer[65536];
    while (text.size() <= CommandLineFileLimits.MaxBytes) {
        const std::size_t n = std::fread(buffer, 1, sizeof buffer, stream);
        text.append(buffer, n);
        if (n < sizeof buffer)
            break;
    }
    if (std::ferror(stream)) {
        error = std::strerror(errno ? errno : EIO);
        return false;
    }
    // Past the limit the reader refuses the text whole; the rest need not be read.
    if (text.size() > CommandLineFileLimits.MaxBytes + 1)
        text.resize(CommandLineFileLimits.MaxBytes + 1);
    return true;
}
