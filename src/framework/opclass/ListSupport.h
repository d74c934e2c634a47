#pragma once

// Small services the list operations share: the program object's message box
// and progress windows (with a fallback while no program object exists, as in
// tests and tools), value formatting, report pacing of long loops, and
// opening a written file with the desktop's program.

#include <cstdint>
#include <functional>

#include <QString>

#include "core/Interfaces.h"
#include "platform/EventPump.h"

// The class name of the object behind an interface, for assertion texts.
QString ClassNameOf(IInterface* obj);

// IProgram.MessageBox; the platform's box when no program object is installed.
int ListMessageBox(const QString& text, const QString& caption, unsigned flags);
// A new progress window of the program object; null without one.
ComPtr<IProgressTaskCallback> NewProgressWindow();
// IProgram.FormatValue; the plain cell text without a program object.
QString ProgramFormatValue(quint32 flags, const Variant& value);

// How often a long loop on the window's thread gives the window its
// events, however seldom it redraws its progress: the window then never
// waits the tenth of a second after which a person notices it. On the
// wall clock, and short: on a loaded machine the thread gets a share of its
// core, and whatever work the window waits for between two looks at the
// clock (a row read, a key compared) lengthens that wait several times.
constexpr uint32_t kAnswerIntervalMs = 10;

// "When a window message is waiting or more than N ms have passed since the
// last report": due() answers it and, when true, restarts the interval.
// An answering pacer (`answer`) also takes the window's events itself every
// kAnswerIntervalMs, reports or not; answered() tells the caller that it
// did and no report is due, for a Stop may have been pressed meanwhile.
// `atOnce`: the first look is due, and an answering pacer answers at it
// (the work before may have held the window for most of an interval).
class TReportPacer {
public:
    TReportPacer(uint32_t intervalMs, bool watchInput, bool answer = false, bool atOnce = false);
    bool due();
    // The last due() took the window's events and no report is due.
    bool answered() const { return m_answered; }

private:
    uint32_t m_interval;
    uint32_t m_last;
    uint32_t m_lastAnswer;
    bool m_watchInput;
    bool m_answer;
    bool m_answered = false;
    plat::InputActivity m_input;
};

// Opens a file with the desktop's program for it (the shell's "open" verb),
// or shows it in its folder (Explorer's "/n,/select,"). Tests install a
// recorder so that nothing is started.
struct TDocumentOpener {
    std::function<bool(const QString& path)> open;
    std::function<bool(const QString& path)> showInFolder;
};
// Installs an opener; empty functions restore the desktop's. Returns the previous one.
TDocumentOpener SetDocumentOpener(TDocumentOpener opener);
// `unopened` runs later, from the event loop, when the desktop's opener
// ends in failure: that it started is no proof that a program took the file.
bool OpenDocument(const QString& path, std::function<void()> unopened = {});
bool ShowDocumentInFolder(const QString& path);
