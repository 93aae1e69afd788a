#include "mainblock.h"

#include "Unit1.h"
#include "Unit2.h"

void CreateProgramForms()
{
    Application->SetTitle(u"Tintaro 1.0"_qs);
    Application->CreateForm(Form1);
    Application->CreateForm(AboutBox);
}

void ProgramMainBlock()
{
    CreateProgramForms();
    Application->Run();
}
