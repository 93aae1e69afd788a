// SPDX-License-Identifier: GPL-3.0-or-later
// The style sheets a page read with --from-file names, read as the window reads them: regular files only,
// opened without blocking and checked before any read, so that a FIFO or a device never holds the program up.
#pragma once

#include "colorreader.h"

class TSheetFiles final : public TSheetSource {
public:
    TSheetFile Read(const std::string& path, std::size_t limit) override;
};
