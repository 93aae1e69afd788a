// SPDX-License-Identifier: GPL-3.0-or-later
// The style sheets a page names, loaded as a browser loads them for a file: page: <link rel=stylesheet> and
// @import, resolved against <base href> and each sheet's own URL, and data: URLs. Files come from the caller's
// TSheetSource, never opened here; a sheet on the web is never fetched but named as left out. Not for use
// outside reader/.
#pragma once

#include "readerinternal.h"

#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

class TSheetLoader {
public:
    // encoding: the label of the encoding the page was decoded in, the sheets' last fallback.
    TSheetLoader(const TTextOrigin& origin, TWorkBudget& budget, std::string encoding);
    ~TSheetLoader();
    TSheetLoader(const TSheetLoader&) = delete;
    TSheetLoader& operator=(const TSheetLoader&) = delete;

    // The page's <base href>, resolved against the page's own location; the first one counts.
    void SetBase(std::string_view href);
    // A data: sheet of a page in quirks mode may be of any type, as a file's may.
    void SetQuirks(bool quirks) { quirks_ = quirks; }

    // The sheet of a <link rel=stylesheet> that applies, href and charset as written; nothing when it is left out.
    std::optional<TImportedSheets::TSheet> Link(std::string_view href, std::string_view charset);
    // The imports of a <style> element's sheet, resolved against the page's base.
    std::unique_ptr<TImportedSheets> StyleElementImports();
    // The imports of the text itself read as a style sheet, resolved against its own location.
    std::unique_ptr<TImportedSheets> OwnImports();

    // The sheets named but not read, each once, in the order they were met.
    const std::vector<TLeftOutSheet>& LeftOut() const { return leftOut_; }

    // A URL as far as the loader needs it: where it points and, for a file, its path.
    struct TUrl {
        enum class TKind : std::uint8_t { None, File, Data, Web, Other } Kind = TKind::None;
        std::string Text; // File: the path, percent-escapes kept; Data: all after "data:"; else as resolved
    };
    // ref resolved against base as the URL standard resolves it, for the kinds read here.
    static TUrl Resolve(const TUrl& base, std::string_view ref);

private:
    class TImports;
    std::optional<TImportedSheets::TSheet> load(const TUrl& base, std::string_view ref, std::string_view fallback, int depth,
                                                const std::vector<std::string>& ancestors);
    void leaveOut(std::string_view ref, TLeftOutReason reason);

    TTextOrigin origin_;
    TWorkBudget& budget_;
    std::string encoding_;
    TUrl page_, base_;
    bool baseSet_ = false, quirks_ = false;
    std::size_t sheets_ = 0, bytes_ = 0;
    std::map<std::string, TSheetFile> files_; // each file read once, however many sheets name it
    std::vector<TLeftOutSheet> leftOut_;
    std::set<std::pair<std::string, TLeftOutReason>> named_;
};
