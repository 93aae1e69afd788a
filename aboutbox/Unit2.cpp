// SPDX-License-Identifier: GPL-3.0-or-later
#include "Unit2.h"

using namespace Qt::StringLiterals;

// Ties the About window to its form description: the constructor passes Class() to InitializeForm,
// and that table pairs the click handler and each control with a name, so every string has to
// match the member beside it.
TAboutBox* AboutBox = nullptr;

const TFormClass& TAboutBox::Class()
{
    // A function-local static, built on the first call; later calls return the same object.
    static const TFormClass cls{u"TAboutBox"_s,
                                {FormHandler("OKButtonClick", &TAboutBox::OKButtonClick)},
                                {FormField("Panel1", &TAboutBox::Panel1), FormField("OKButton", &TAboutBox::OKButton),
                                 FormField("ProgramIcon", &TAboutBox::ProgramIcon), FormField("Version", &TAboutBox::Version),
                                 FormField("Copyright", &TAboutBox::Copyright), FormField("Comments", &TAboutBox::Comments),
                                 FormField("Image1", &TAboutBox::Image1), FormField("Label1", &TAboutBox::Label1)}};
    return cls;
}

TAboutBox::TAboutBox(TObject* AOwner) : TForm(AOwner)
{
    InitializeForm(Class());
}

void TAboutBox::OKButtonClick(TObject*)
{
    // Not the main window, so closing hides it; it is shown again as it was.
    Close();
}
