// SPDX-License-Identifier: GPL-3.0-or-later
// Tintaro: composes the colour attributes of an HTML BODY tag.
#include "mainblock.h"

#include "application.h"

int main(int argc, char* argv[])
{
    PrepareProgram();
    return RunProgram(argc, argv, ProgramMainBlock);
}
