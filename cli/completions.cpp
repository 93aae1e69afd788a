// SPDX-License-Identifier: GPL-3.0-or-later
// Writes tintaro-tag's completions for bash, zsh and fish into a folder, from the option table the argument
// loop and the help read, so that a new option or word reaches the shells by itself. Run by the build.
#include "arguments.h"
#include "colornames.h"

#include <cstdio>
#include <fstream>
#include <string>

namespace {

// The space goes in only once text holds something, so there is none at either end, and an empty
// list gives an empty string: the words of --fix become "AA AAA".
std::string words(std::span<const std::string_view> list)
{
    std::string text;
    for (const std::string_view w : list)
        text += (text.empty() ? "" : " ") + std::string(w);
    return text;
}

std::string colorNames()
{
    std::string text;
    for (const TCssNamedColor& c : CssNamedColors)
        text += (text.empty() ? "" : " ") + std::string(c.Name);
    return text;
}

// The values the shell offers for an option that takes words or a colour.
std::string valueWords(const TOption& o)
{
    // Empty for flags, texts and files; fish() relies on that to leave out -a.
    return o.Kind == TValueKind::Color ? colorNames() : o.Kind == TValueKind::Word ? words(o.Words) : std::string();
}

// The help's text for the option as one line, up to its first full stop or semicolon.
std::string summary(const TOption& o)
{
    std::string text;
    // Line ends become spaces before the search, so a stop or semicolon that ends a help line is
    // found too.
    for (const char c : o.Help)
        text += c == '\n' ? ' ' : c;
    // The second cut works on what the first left, so the earlier mark wins: --fix is cut after
    // "(7:1)", then after "that passes". The space in each mark keeps "4.5:1" whole.
    for (const std::string_view end : {". ", "; "})
        if (const std::size_t at = text.find(end); at != std::string::npos)
            text.resize(at);
    return text;
}

// text in single quotes for a shell, and with the characters zsh's option descriptions give a meaning escaped.
std::string quoted(const std::string& text)
{
    std::string q = "'";
    // Nothing can be escaped inside single quotes, so each quote closes the string, adds an
    // escaped one and opens it again: it's becomes 'it'\''s'.
    for (const char c : text)
        if (c == '\'')
            q += "'\\''";
        else
            q += c;
    return q + "'";
}

// Must run before quoted(): the shell strips the quotes first, and _arguments then reads the
// backslashes. "underline: with" becomes "underline\: with".
std::string zshEscaped(const std::string& text)
{
    std::string e;
    for (const char c : text) {
        if (c == '[' || c == ']' || c == ':' || c == '\\')
            e += '\\';
        e += c;
    }
    return e;
}

const char* const Header = "# SPDX-License-Identifier: GPL-3.0-or-later\n"
                           "# Completions for tintaro-tag, written by the build from its option table.\n";

std::string bash()
{
    std::string cases, flags;
    for (const TOption& o : Options()) {
        const std::string name = "--" + std::string(o.Name);
        flags += (flags.empty() ? "" : " ") + name;
        if (o.Short) {
            flags += " -";
            flags += o.Short;
        }
        // A flag is offered by name but gets no case branch, since no value follows it.
        if (o.Kind == TValueKind::None)
            continue;
        cases += "        " + name + ")\n";
        // After a bare --fix, a word that begins with '-' is the next option: break leaves the
        // generated while loop and reaches the list of flags. With --fix= split is true, so the
        // levels are offered.
        if (o.ValueOptional)
            cases += "            [[ $cur == -* && $split == false ]] && break\n";
        // A Text option's branch holds only the return, so option names are not offered where free
        // text belongs.
        if (o.Kind == TValueKind::File)
            cases += "            _filedir\n";
        else if (o.Kind != TValueKind::Text)
            cases += "            COMPREPLY=($(compgen -W " + quoted(valueWords(o)) + " -- \"$cur\"))\n";
        cases += "            return\n            ;;\n";
    }
    return std::string(Header) +
           "_tintaro_tag()\n"
           "{\n"
           "    local cur prev words cword split\n"
           "    _init_completion -s || return\n"
           "    while true; do\n"
           "        case $prev in\n" +
           cases +
           "        esac\n"
           "        break\n"
           "    done\n"
           "    $split && return\n"
           "    COMPREPLY=($(compgen -W " +
           quoted(flags) +
           " -- \"$cur\"))\n"
           "} &&\n"
           "    complete -F _tintaro_tag tintaro-tag\n";
}

std::string zsh()
{
    std::string described;
    for (const TOption& o : Options()) {
        const std::string name = "--" + std::string(o.Name);
        const std::string what = "[" + zshEscaped(summary(o)) + "]";
        if (o.Kind == TValueKind::None) {
            // --help and --version end the command line's meaning; they exclude everything else.
            if (o.Short) {
                // The braces stay outside the quotes so that zsh expands them into one entry for
                // -h and one for --help.
                described += "  '(- *)'{-";
                described += o.Short;
                described += "," + name + "}" + quoted(what) + " \\\n";
            } else
                described += "  " + quoted(name + what) + " \\\n";
            continue;
        }
        // A single space as the action tells _arguments that a value belongs here but has no
        // matches to offer.
        const std::string action = o.Kind == TValueKind::File ? "_files" : o.Kind == TValueKind::Text ? " " : "(" + valueWords(o) + ")";
        // "=-" accepts the value only after '=' in the same word, and "::" marks it optional;
        // --fix ends in "::a level:(AA AAA)".
        const std::string option =
            name + (o.ValueOptional ? "=-" : "=") + what + (o.ValueOptional ? "::" : ":") + zshEscaped(std::string(o.Needs)) + ":" + action;
        described += "  " + quoted(option) + " \\\n";
    }
    // compinit looks for #compdef on the first line, so Header comes second here. Each entry ends
    // in a backslash, which joins them all into one command.
    return "#compdef tintaro-tag\n" + std::string(Header) + "_arguments -s -S \\\n" + described + "  && return 0\n";
}

std::string fish()
{
    std::string lines = std::string(Header) + "complete -c tintaro-tag -f\n";
    for (const TOption& o : Options()) {
        std::string line = "complete -c tintaro-tag";
        if (o.Short) {
            line += " -s ";
            line += o.Short;
        }
        line += " -l " + std::string(o.Name);
        // -F brings back the file names that -f turned off for the whole command. An optional
        // value gets neither -r nor -x, which would make the next word its value.
        if (o.Kind == TValueKind::File)
            line += " -r -F";
        else if (o.Kind != TValueKind::None && !o.ValueOptional)
            line += " -x";
        if (const std::string values = valueWords(o); !values.empty())
            line += " -a " + quoted(values);
        lines += line + " -d " + quoted(summary(o)) + "\n";
    }
    return lines;
}

bool write(const std::string& path, const std::string& text)
{
    std::ofstream out(path, std::ios::binary);
    out << text;
    // Flushing first brings out errors still hidden by the buffer; a file that could not be opened
    // gives false as well.
    return static_cast<bool>(out.flush());
}

} // namespace

int main(int argc, char** argv)
{
    if (argc != 2) {
        std::fputs("usage: tintaro-tag-completions FOLDER\n", stderr);
        return 2;
    }
    const std::string folder = argv[1];
    // The shells find these files by name, so the names are fixed. The folder must exist already,
    // and the first failure skips the files after it but leaves those already written.
    const bool ok =
        write(folder + "/tintaro-tag", bash()) && write(folder + "/_tintaro-tag", zsh()) && write(folder + "/tintaro-tag.fish", fish());
    if (!ok)
        std::fprintf(stderr, "tintaro-tag-completions: cannot write into %s\n", folder.c_str());
    return ok ? 0 : 1;
}
