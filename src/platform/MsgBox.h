#pragma once

// The one message box of the program. Callers pass the Windows message-box
// flags and get the Windows button ids back, so every caller written against
// those values keeps working; the box itself is a QMessageBox. Tests put a
// scripted answerer in its place, so no modal box ever blocks a test.

#include <functional>

#include <QList>
#include <QString>

// Button groups (the low four bits of the flags).
inline constexpr int MB_OK = 0x0;
inline constexpr int MB_OKCANCEL = 0x1;
inline constexpr int MB_ABORTRETRYIGNORE = 0x2;
inline constexpr int MB_YESNOCANCEL = 0x3;
inline constexpr int MB_YESNO = 0x4;
inline constexpr int MB_RETRYCANCEL = 0x5;
// Icons (bits 4 to 7).
inline constexpr int MB_ICONSTOP = 0x10;
inline constexpr int MB_ICONERROR = MB_ICONSTOP;
inline constexpr int MB_ICONHAND = MB_ICONSTOP;
inline constexpr int MB_ICONQUESTION = 0x20;
inline constexpr int MB_ICONWARNING = 0x30;
inline constexpr int MB_ICONEXCLAMATION = MB_ICONWARNING;
inline constexpr int MB_ICONINFORMATION = 0x40;
inline constexpr int MB_ICONASTERISK = MB_ICONINFORMATION;
// Default button (bits 8 to 11).
inline constexpr int MB_DEFBUTTON1 = 0x000;
inline constexpr int MB_DEFBUTTON2 = 0x100;
inline constexpr int MB_DEFBUTTON3 = 0x200;

// Answers.
inline constexpr int IDOK = 1;
inline constexpr int IDCANCEL = 2;
inline constexpr int IDABORT = 3;
inline constexpr int IDRETRY = 4;
inline constexpr int IDIGNORE = 5;
inline constexpr int IDYES = 6;
inline constexpr int IDNO = 7;

namespace plat {

// Shows the box (or asks the installed answerer) and returns the button id.
int messageBox(const QString& text, const QString& caption, int flags);

// The buttons a flag value offers, in the order the box shows them.
QList<int> messageBoxButtons(int flags);
// The button the box answers with when the user just presses Enter: the
// default button named by the flags, the first one when it names none.
int defaultMessageBoxAnswer(int flags);

// Replaces the box; an empty function puts the real box back. Returns the
// answerer that was installed before.
using MessageBoxAnswerer = std::function<int(const QString& text, const QString& caption, int flags)>;
MessageBoxAnswerer setMessageBoxAnswerer(MessageBoxAnswerer answerer);

// For tests: answers every box from a script and records what was asked.
// With the script used up it answers with the box's default button.
// Installed for its lifetime; the previous answerer comes back afterwards.
class ScriptedMessageBoxes {
public:
    struct Question {
        QString text;
        QString caption;
        int flags = 0;
    };

    ScriptedMessageBoxes();
    explicit ScriptedMessageBoxes(QList<int> answers);
    ~ScriptedMessageBoxes();
    ScriptedMessageBoxes(const ScriptedMessageBoxes&) = delete;
    ScriptedMessageBoxes& operator=(const ScriptedMessageBoxes&) = delete;

    void answer(int id) { m_answers.append(id); }
    const QList<Question>& asked() const { return m_asked; }
    const Question& last() const { return m_asked.last(); }
    int count() const { return int(m_asked.size()); }
    void clear() { m_asked.clear(); }

private:
    QList<int> m_answers;
    QList<Question> m_asked;
    MessageBoxAnswerer m_previous;
};

}  // namespace plat
