// The X11 side of the clipboard's hand-over as a program ends, over Qt's own connection to the display.
#pragma once

#include <QByteArray>

#include <chrono>

class QClipboard;

// The name of the display Qt is connected to, as another client gives it to connect to the same one;
// empty when Qt is not on X11.
QByteArray X11DisplayName();

// Whether a clipboard manager runs on Qt's display.
bool X11ClipboardManagerRuns();

enum class TManagerAnswer { Saved, Refused, NoAnswer };

// Asks the clipboard manager to save what Qt holds on the clipboard (SAVE_TARGETS) and waits at most
// `wait` for its answer, serving Qt's events meanwhile: the manager fetches the text from Qt then.
// Once it has saved it, Qt lets go of the clipboard, for the manager to serve it from then on.
TManagerAnswer HandClipboardToManager(QClipboard* clipboard, std::chrono::milliseconds wait);

// Serves Qt's events until Qt knows that another program owns the clipboard, at most `wait`; whether
// it knows. Once it does, Qt has nothing to hand a clipboard manager as it shuts down.
bool WaitForQtToLetGoOfClipboard(QClipboard* clipboard, std::chrono::milliseconds wait);
