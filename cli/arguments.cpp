// SPDX-License-Identifier: GPL-3.0-or-later
#include "arguments.h"

#include "asciitext.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <optional>

namespace {

constexpr std::string_view SlotOptions[SlotCount] = {"bgcolor", "text", "link", "vlink", "alink"};

// The words --format, --simulate and --fix take, in the order of their enumerations.
constexpr std::string_view FormatWords[ColorFormatCount] = {"tag", "css", "vars", "scss", "json", "gpl"};
constexpr std::string_view VisionWords[VisionCount] = {"protanopia", "deuteranopia", "tritanopia", "achromatopsia"};
constexpr std::string_view LevelWords[] = {"AA", "AAA"};

// Thrown for a bad argument; carries the one line the user sees after "tintaro-tag: ".
struct TBadInput {
    std::string Message;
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
    for (std::size_t i = 0; i < N; ++i)
        choices += std::string(i == 0 ? "" : i + 1 == N ? " or " : ", ") + std::string(words[i]);
    throw TBadInput{"unknown " + std::string(what) + " " + Quoted(value) + " for " + shown + " (use " + choices + ")"};
}

TSlotChoices colorsOfText(std::string_view shown, std::string_view text, const TReadingLimits& limits)
{
    const TReadResult read = ReadColors(text, TDuplicateAttributes::TakeFirst, limits);
    switch (read.Kind) {
    case TReadKind::Failed: throw TBadInput{std::string(shown) + ": " + read.Message};
    // One bare colour names no slot; it is not a tag.
    case TReadKind::OneColor:
        throw TBadInput{std::string(shown) + ": one colour is no BODY tag; give it to --bgcolor, --text or another colour option"};
    case TReadKind::Slots: break;
    }
    return read.Slots;
}

// The whole loop; throws TBadInput at the first bad argument.
TRequest parse(const std::vector<std::string_view>& args, const TTextSources& sources)
{
    TRequest r;
    bool optionsEnded = false;
    bool standardInputRead = false;
    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string_view arg = args[i];
        if (!optionsEnded && arg == "--") {
            optionsEnded = true;
            continue;
        }
        if (optionsEnded || !arg.starts_with('-') || arg == "-")
            throw TBadInput{"unexpected argument " + Quoted(arg) + "; see 'tintaro-tag --help'"};
        if (arg == "-h" || arg == "-V") {
            (arg == "-h" ? r.Help : r.Version) = true;
            continue;
        }
        if (!arg.starts_with("--"))
            throw TBadInput{"unknown option " + Quoted(arg) + "; see 'tintaro-tag --help'"};

        const std::size_t eq = arg.find('=');
        const std::string_view name = arg.substr(2, eq == std::string_view::npos ? std::string_view::npos : eq - 2);
        const std::string shown = "--" + std::string(name);

        std::optional<int> slot;
        for (int s = 0; s < SlotCount; ++s)
            if (name == SlotOptions[s])
                slot = s;
        const bool fromText = name == "from";
        const bool fromFile = name == "from-file";
        const bool worded = name == "format" || name == "simulate" || name == "fix";
        const bool flag = name == "css" || name == "check" || name == "links-apart" || name == "help" || name == "version";
        if (!slot && !fromText && !fromFile && !worded && !flag)
            throw TBadInput{"unknown option " + Quoted(shown) + "; see 'tintaro-tag --help'"};
        if (flag && eq != std::string_view::npos)
            throw TBadInput{"option '" + shown + "' takes no value"};
        if (name == "css") {
            r.Format = TColorFormat::CssRules;
            r.FormatOption = shown;
            continue;
        }
        if (flag) {
            (name == "check" ? r.Check : name == "links-apart" ? r.LinksApart : name == "help" ? r.Help : r.Version) = true;
            continue;
        }
        // --fix alone is AA; its level, like any value, may follow as the next argument.
        if (name == "fix" && eq == std::string_view::npos && (i + 1 == args.size() || args[i + 1].starts_with('-'))) {
            r.Fix = TContrastLevel::AA;
            continue;
        }

        // No colour, tag or CSS begins with '-', so such a word is the next option, not this one's value;
        // only "-" alone, standard input, is a value for --from and --from-file.
        std::string_view value;
        if (eq != std::string_view::npos)
            value = arg.substr(eq + 1);
        else if (i + 1 < args.size() && (!args[i + 1].starts_with('-') || ((fromText || fromFile) && args[i + 1] == "-")))
            value = args[++i];
        if (value.empty())
            throw TBadInput{"option '" + shown + "' needs " +
                            (slot                 ? "a colour"
                             : fromText           ? "a BODY tag, a page or CSS"
                             : fromFile           ? "a file name"
                             : name == "format"   ? "a format"
                             : name == "simulate" ? "a vision"
                                                  : "a level")};
        if (name == "format") {
            r.Format = static_cast<TColorFormat>(wordArgument(shown, "format", value, FormatWords));
            r.FormatOption = shown;
            continue;
        }
        if (name == "simulate") {
            r.Simulate = static_cast<TVision>(wordArgument(shown, "vision", value, VisionWords));
            continue;
        }
        if (name == "fix") {
            r.Fix = static_cast<TContrastLevel>(wordArgument(shown, "level", value, LevelWords));
            continue;
        }

        if (slot) {
            r.Options[static_cast<std::size_t>(*slot)] = colorArgument(name, value);
            continue;
        }
        std::string text, error;
        if (value == "-") {
            if (standardInputRead)
                throw TBadInput{"standard input can be read only once"};
            standardInputRead = true;
            if (!sources.StandardInput(text, error))
                throw TBadInput{shown + ": cannot read standard input: " + error};
        } else if (fromFile) {
            if (!sources.File(std::string(value), text, error))
                throw TBadInput{shown + ": cannot read " + Quoted(value) + ": " + error};
        } else {
            text = value;
        }
        // A file, or standard input (a file piped in), may be as large as a file; a text in an argument, a paste's.
        r.FromText = colorsOfText(shown, text, fromFile || value == "-" ? CommandLineFileLimits : PasteLimits);
    }
    if (!r.FormatOption.empty() && r.Check)
        throw TBadInput{r.FormatOption + " and --check cannot be used together"};
    if (r.LinksApart && !r.Fix && !r.Check)
        throw TBadInput{"--links-apart goes with --fix or --check"};
    return r;
}

} // namespace

TArguments ParseArguments(const std::vector<std::string_view>& args, const TTextSources& sources)
{
    TArguments parsed;
    try {
        parsed.Request = parse(args, sources);
    } catch (const TBadInput& bad) {
        parsed.Error = bad.Message;
    }
    return parsed;
}

std::array<TColor, SlotCount> ComposeColors(const TRequest& request)
{
    TColorState state;
    state.InitColorState();
    for (int slot = slBackground; slot <= slActiveLink; ++slot) {
        const auto i = static_cast<std::size_t>(slot);
        const std::optional<TColor> color = request.Options[i] ? request.Options[i] : request.FromText[i];
        if (!color)
            continue;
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
