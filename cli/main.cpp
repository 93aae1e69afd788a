// tintaro-tag: the BODY tag, its CSS or its contrast report for five colours, from the command line.
#include "bodytag.h"
#include "colorinput.h"
#include "colornames.h"
#include "colorstate.h"
#include "contrast.h"
#include "version.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace {

constexpr int ExitOk = 0;
constexpr int ExitCheckFailed = 1;
constexpr int ExitBadInput = 2;

constexpr std::string_view SlotOptions[SlotCount] = {"bgcolor", "text", "link", "vlink", "alink"};

struct TRequest {
    TSlotChoices Options;  // given as --bgcolor and the rest; these win over the tag
    TSlotChoices FromTag;
    bool Css = false;
    bool Check = false;
};

// Thrown for bad input; carries the one line the user sees after "tintaro-tag: ".
struct TBadInput {
    std::string Message;
};

// Also used for --help and --version, so a full disk is reported there too.
bool write(const std::string& text)
{
    errno = 0;
    std::fwrite(text.data(), 1, text.size(), stdout);
    return std::fflush(stdout) == 0 && !std::ferror(stdout);
}

int fail(const std::string& message, int status)
{
    std::fputs(("tintaro-tag: " + message + "\n").c_str(), stderr);
    return status;
}

int finish(const std::string& output, int status)
{
    if (!write(output))
        return fail(std::string("cannot write the output: ") + std::strerror(errno ? errno : EIO), ExitBadInput);
    return status;
}

std::string usage()
{
    // The sixteen names, wrapped to fit a terminal.
    std::string names;
    std::size_t lineStart = 0;
    for (const TNamedColor& c : NamedColors) {
        const std::string word = std::string(c.Name) + (&c == &NamedColors.back() ? "." : ",");
        if (names.size() > lineStart && names.size() - lineStart + 1 + word.size() > 76) {
            names += "\n";
            lineStart = names.size();
        } else if (names.size() > lineStart) {
            names += " ";
        }
        names += word;
    }
    const auto dflt = [](TColorSlot slot) { return " (default " + ColorToHtml(DefaultSlotColors[slot]) + ")\n"; };
    return "Usage: tintaro-tag [OPTION]...\n"
           "Print the HTML BODY tag that sets five colours, the same colours as CSS,\n"
           "or their contrast ratios.\n"
           "\n"
           "  --bgcolor=C   page background" + dflt(slBackground) +
           "  --text=C      normal text" + dflt(slText) +
           "  --link=C      unvisited links" + dflt(slLink) +
           "  --vlink=C     visited links" + dflt(slVisitedLink) +
           "  --alink=C     active links" + dflt(slActiveLink) +
           "  --from=TAG    take the colours of an existing BODY tag; the options\n"
           "                above still win over it\n"
           "  --css         print CSS rules instead of the tag\n"
           "  --check       print the contrast ratios instead of the tag\n"
           "  --help        print this help and exit\n"
           "  --version     print the version and exit\n"
           "\n"
           "An option's value may follow it as the next argument or after '='.\n"
           "C is #RRGGBB, RRGGBB, #RGB (each digit doubled) or a name, in any case:\n"
           + names + "\n"
           "\n"
           "--check prints seven lines of the form PAIR RATIO:1 VERDICT, for the pairs\n"
           "text/background, link/background, visited/background, active/background,\n"
           "link/text, visited/text and active/text. RATIO has two decimals. Against\n"
           "the background VERDICT is AAA (7:1 or more), AA (4.5:1 or more) or fail;\n"
           "against the text it is pass (3:1 or more) or fail. The verdict is taken\n"
           "on the exact ratio, so 4.50 shown may still be a fail.\n"
           "\n"
           "Exit status: 0 when all is well, 1 when --check finds a fail,\n"
           "2 for bad input or when the output cannot be written.\n";
}

std::string version()
{
    return "tintaro-tag (" TINTARO_PROJECT ") " TINTARO_VERSION "\n" TINTARO_DESCRIPTION ".\n";
}

TColor colorArgument(std::string_view option, std::string_view value)
{
    const auto color = ParseColor(value);
    if (!color)
        throw TBadInput{"unknown colour " + Quoted(value) + " for --" + std::string(option) +
                        " (use #RRGGBB, RRGGBB, #RGB or a colour name)"};
    return *color;
}

// Either the request, or the text of --help or --version, whichever came first.
struct TParsed {
    TRequest Request;
    std::optional<std::string> Info;
};

TParsed parseArguments(const std::vector<std::string_view>& args)
{
    TParsed parsed;
    TRequest& r = parsed.Request;
    bool optionsEnded = false;
    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string_view arg = args[i];
        if (!optionsEnded && arg == "--") {
            optionsEnded = true;
            continue;
        }
        if (optionsEnded || !arg.starts_with('-') || arg == "-")
            throw TBadInput{"unexpected argument " + Quoted(arg) + "; see 'tintaro-tag --help'"};
        if (!arg.starts_with("--"))
            throw TBadInput{"unknown option " + Quoted(arg) + "; see 'tintaro-tag --help'"};

        const std::size_t eq = arg.find('=');
        const std::string_view name = arg.substr(2, eq == std::string_view::npos ? std::string_view::npos : eq - 2);
        const std::string shown = "--" + std::string(name);

        std::optional<int> slot;
        for (int s = 0; s < SlotCount; ++s)
            if (name == SlotOptions[s])
                slot = s;
        const bool takesValue = slot || name == "from";
        const bool flag = name == "css" || name == "check" || name == "help" || name == "version";
        if (!takesValue && !flag)
            throw TBadInput{"unknown option " + Quoted(shown) + "; see 'tintaro-tag --help'"};
        if (flag && eq != std::string_view::npos)
            throw TBadInput{"option '" + shown + "' takes no value"};

        if (flag) {
            if (name == "help" || name == "version") {
                parsed.Info = name == "help" ? usage() : version();
                return parsed;
            }
            (name == "css" ? r.Css : r.Check) = true;
            continue;
        }

        // No colour or tag begins with '-', so such a word is the next option, not this one's value.
        std::string_view value;
        if (eq != std::string_view::npos)
            value = arg.substr(eq + 1);
        else if (i + 1 < args.size() && !args[i + 1].starts_with('-'))
            value = args[++i];
        if (value.empty())
            throw TBadInput{"option '" + shown + "' needs " + (slot ? "a colour" : "a BODY tag")};

        if (slot) {
            r.Options[static_cast<std::size_t>(*slot)] = colorArgument(name, value);
        } else {
            const std::string error = ReadBodyTag(value, r.FromTag);
            if (!error.empty())
                throw TBadInput{"--from: " + error};
        }
    }
    if (r.Css && r.Check)
        throw TBadInput{"--css and --check cannot be used together"};
    return parsed;
}

// The same operations the window performs when the colours are picked one by one.
TColorState compose(const TRequest& r)
{
    TColorState state;
    state.InitColorState();
    for (int slot = slBackground; slot <= slActiveLink; ++slot) {
        const auto i = static_cast<std::size_t>(slot);
        const std::optional<TColor> color = r.Options[i] ? r.Options[i] : r.FromTag[i];
        if (!color)
            continue;
        state.SelectSlot(static_cast<TColorSlot>(slot));
        state.SetComponent(TComponent::Red, static_cast<std::int16_t>(RedOf(*color)));
        state.SetComponent(TComponent::Green, static_cast<std::int16_t>(GreenOf(*color)));
        state.SetComponent(TComponent::Blue, static_cast<std::int16_t>(BlueOf(*color)));
        state.StoreEditColor();
    }
    return state;
}

std::string css(const std::array<TColor, SlotCount>& c)
{
    const auto rule = [&](const char* selector, TColorSlot slot) {
        return std::string(selector) + " { color: " + ColorToHtml(c[slot]) + "; }\n";
    };
    return "body { background-color: " + ColorToHtml(c[slBackground]) + "; color: " + ColorToHtml(c[slText]) + "; }\n" +
           rule("a:link", slLink) + rule("a:visited", slVisitedLink) + rule("a:active", slActiveLink);
}

// The report and whether every pair passed.
std::pair<std::string, bool> check(const std::array<TColor, SlotCount>& c)
{
    std::string report;
    bool passed = true;
    const auto line = [&](const std::string& pair, double ratio, const char* verdict, bool ok) {
        report += pair + " " + FormatRatio(ratio) + ":1 " + verdict + "\n";
        passed = passed && ok;
    };
    const struct { const char* name; TColorSlot slot; } fronts[] = {
        {"text", slText}, {"link", slLink}, {"visited", slVisitedLink}, {"active", slActiveLink}};
    for (const auto& f : fronts) {
        const double ratio = ContrastRatio(c[f.slot], c[slBackground]);
        const TTextContrast level = NormalTextContrast(ratio);
        const char* verdict = level == TTextContrast::AAA ? "AAA" : level == TTextContrast::AA ? "AA" : "fail";
        line(std::string(f.name) + "/background", ratio, verdict, level != TTextContrast::Fail);
    }
    for (const auto& f : fronts) {
        if (f.slot == slText)
            continue;
        const double ratio = ContrastRatio(c[f.slot], c[slText]);
        const bool ok = ratio >= LinkAgainstTextRatio;
        line(std::string(f.name) + "/text", ratio, ok ? "pass" : "fail", ok);
    }
    return {report, passed};
}

} // namespace

int main(int argc, char** argv)
{
    const std::vector<std::string_view> args(argv + 1, argv + argc);
    TParsed parsed;
    try {
        parsed = parseArguments(args);
    } catch (const TBadInput& bad) {
        return fail(bad.Message, ExitBadInput);
    }
    if (parsed.Info)
        return finish(*parsed.Info, ExitOk);

    const TRequest& r = parsed.Request;
    const TColorState state = compose(r);
    if (r.Check) {
        const auto [report, passed] = check(state.SlotColors);
        return finish(report, passed ? ExitOk : ExitCheckFailed);
    }
    if (r.Css)
        return finish(css(state.SlotColors), ExitOk);
    std::string tag;
    return finish(BuildBodyTag(state.SlotColors, tag) + "\n", ExitOk);
}
