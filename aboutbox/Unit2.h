// SPDX-License-Identifier: GPL-3.0-or-later
// The About window: logo, icon, version and credits, with an OK button that puts it away.
#pragma once

#include "buttons.h"
#include "extctrls.h"
#include "forms.h"
#include "stdctrls.h"

class TAboutBox : public TForm {
public:
    explicit TAboutBox(TObject* AOwner);

    TPanel* Panel1 = nullptr;
    TBitBtn* OKButton = nullptr;
    TImage* ProgramIcon = nullptr;
    TLabel* Version = nullptr;
    TLabel* Copyright = nullptr;
    TLabel* Comments = nullptr;
    TImage* Image1 = nullptr;
    TLabel* Label1 = nullptr;

    void OKButtonClick(TObject* Sender);

    static const TFormClass& Class();
};

extern TAboutBox* AboutBox;
