// Tintaro: composes the colour attributes of an HTML BODY tag.
#include "Unit1.h"
#include "Unit2.h"

int main(int argc, char* argv[])
{
    return RunProgram(argc, argv, [] {
        Application->SetTitle(u"Tintaro 1.0"_qs);
        Application->CreateForm(Form1);
        Application->CreateForm(AboutBox);
        Application->Run();
    });
}
