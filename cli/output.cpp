// SPDX-License-Identifier: GPL-3.0-or-later
#include "output.h"

#include "colornames.h"
#include "contrast.h"

namespace {

// Turns a request into the text for standard output, the notes for standard error and a status.
// Produce wraps produce, which composes the colours, fixes them if asked, and then prints them or
// has ContrastReport format the pairs that ContrastVerdicts judges. Pairs and fix notes are made
// by walking Fronts, so they share its order. The status starts at 0, becomes 1 for a failing pair
// or an unfixable role, and becomes 3 for sheets left out only if it is still 0.
struct TFront {
    const char* Pair; // as --check names it
    const char* Role; // as a sentence names it
    TColorSlot Slot;
};

// The order of the rows is the order of the printed pairs. The background has no row, as it is
// what the others are measured against.
constexpr TFront Fronts[] = {{"text", "the text", slText},
                             {"link", "the link", slLink},
                             {"visited", "the visited link", slVisitedLink},
                             {"active", "the active link", slActiveLink}};

// A ratio as a condition names it: 4.5, 7, 3.
std::string threshold(double ratio)
{
    std::string s = FormatRatio(ratio);
    // "4.50" becomes "4.5" and "7.00" becomes "7.", whose point goes next. The point also stops
    // the loop, so the zero of a "10.00" before it is kept.
    while (s.back() == '0')
        s.pop_back();
    if (s.back() == '.')
        s.pop_back();
    return s;
}

std::string unfixable(const TFront& front, const TFixOptions& options)
{
    std::string line = "cannot fix " + std::string(front.Role) + ": no colour has " + threshold(NormalTextRatio(options.Level)) +
                       ":1 against the background";
    // The text has no contrast to reach against itself, so the second condition is for links.
    if (front.Slot != slText && options.LinksApart)
        line += " and " + threshold(LinkAgainstTextRatio) + ":1 against the text";
    return line;
}

std::string textMoved(TColor text)
{
    return "--links-apart: the text moved to " + ColorToHtml(text) + ", the nearest colour against which every link can reach " +
           threshold(LinkAgainstTextRatio) + ":1";
}

} // namespace

std::vector<TPairVerdict> ContrastVerdicts(const std::array<TColor, SlotCount>& c, bool linksApart)
{
    std::vector<TPairVerdict> pairs;
    for (const TFront& f : Fronts) {
        const double ratio = ContrastRatio(c[f.Slot], c[slBackground]);
        // Judged on the unrounded ratio: 4.496 prints as 4.50 and is still below AA.
        const TTextContrast level = NormalTextContrast(ratio);
        const char* verdict = level == TTextContrast::AAA ? "AAA" : level == TTextContrast::AA ? "AA" : "fail";
        pairs.push_back({std::string(f.Pair) + "/background", ratio, verdict, level != TTextContrast::Fail});
    }
    // An underlined link needs no contrast against the text: only links told apart by colour alone fail it.
    for (const TFront& f : Fronts) {
        // The text against itself would give a ratio of 1.
        if (f.Slot == slText)
            continue;
        const double ratio = ContrastRatio(c[f.Slot], c[slText]);
        const bool ok = ratio >= LinkAgainstTextRatio;
        // A link at 2.5:1 is "fail" and not passed with linksApart, but "advice" and passed
        // without it.
        pairs.push_back({std::string(f.Pair) + "/text", ratio, ok ? "pass" : linksApart ? "fail" : "advice", ok || !linksApart});
    }
    return pairs;
}

std::pair<std::string, bool> ContrastReport(const std::array<TColor, SlotCount>& colors, bool linksApart, TColorFormat format)
{
    std::string report = format == TColorFormat::Json ? "{\n" : "";
    bool passed = true;
    const std::vector<TPairVerdict> pairs = ContrastVerdicts(colors, linksApart);
    for (std::size_t i = 0; i < pairs.size(); ++i) {
        const TPairVerdict& p = pairs[i];
        // Pair names and verdicts are fixed plain words, so they need no JSON escaping; the comma
        // is left off the last pair because JSON allows none there.
        if (format == TColorFormat::Json)
            report += "  \"" + p.Pair + "\": {\"ratio\": " + FormatRatio(p.Ratio) + ", \"verdict\": \"" + p.Verdict + "\"}" +
                      (i + 1 < pairs.size() ? ",\n" : "\n");
        else
            report += p.Pair + " " + FormatRatio(p.Ratio) + ":1 " + p.Verdict + "\n";
        passed = passed && p.Passed;
    }
    if (format == TColorFormat::Json)
        report += "}\n";
    return {report, passed};
}

namespace {

TOutcome produce(const TRequest& request)
{
    TOutcome outcome;
    std::array<TColor, SlotCount> colors = ComposeColors(request);
    // Marks the roles already noted as unfixable, so that the check of links against the text
    // below does not name them a second time.
    std::array<bool, SlotCount> named{};
    if (request.Fix) {
        const TFixOptions options{*request.Fix, request.LinksApart};
        const TFixResult fixed = FixColors(colors, options);
        // Replaced before the notes are made, since textMoved names the new text colour.
        colors = fixed.Colors;
        if (fixed.TextMovedForLinks)
            outcome.Notes.push_back(textMoved(colors[slText]));
        for (const TFront& f : Fronts)
            if (fixed.Roles[f.Slot] == TRoleFix::Unfixable) {
                outcome.Notes.push_back(unfixable(f, options));
                named[f.Slot] = true;
                // Set without --check too: a colour left failing is a result of --fix itself.
                outcome.Status = 1;
            }
    }
    if (!request.Check) {
        outcome.Output = ColorsAs(request.Format, request.Simulate ? SimulateVision(*request.Simulate, colors) : colors);
        return outcome;
    }
    // The report takes its colours from ContrastColors and not from SimulateVision, because the
    // ratios need not be those of the colours as printed.
    if (request.Simulate)
        colors = ContrastColors(*request.Simulate, colors);
    const auto [report, passed] = ContrastReport(colors, request.LinksApart, request.Format);
    outcome.Output = report;
    // Only ever raises the status, so a 1 set by an unfixable role survives a report that passes.
    if (!passed)
        outcome.Status = 1;
    // Links set apart from the text by colour alone: a link that misses it is named, unless a fix named it.
    if (request.LinksApart)
        for (const TFront& f : Fronts) {
            const double ratio = ContrastRatio(colors[f.Slot], colors[slText]);
            if (f.Slot != slText && !named[f.Slot] && ratio < LinkAgainstTextRatio)
                outcome.Notes.push_back("--links-apart: " + std::string(f.Pair) + "/text " + FormatRatio(ratio) + ":1 is below " +
                                        threshold(LinkAgainstTextRatio) + ":1");
        }
    return outcome;
}

} // namespace

TOutcome Produce(const TRequest& request)
{
    TOutcome outcome = produce(request);
    // The colours read without some of the page's sheets: each is named, and the status says so.
    if (!request.LeftOutSheets.empty()) {
        // Put in front, so the sheets left out are named before any note on the colours read
        // without them.
        outcome.Notes.insert(outcome.Notes.begin(), request.LeftOutSheets.begin(), request.LeftOutSheets.end());
        // A 1 from the fix or the check outranks 3.
        if (outcome.Status == 0)
            outcome.Status = 3;
    }
    return outcome;
}
