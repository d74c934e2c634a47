/*
 * Turns Windows-style flags into a modal box and returns the id of the button chosen. A call goes
 * to the installed answerer when there is one and to the Qt box otherwise. The box and the
 * scripted answers take their default from the same function, so both agree on what Enter would
 * give. The answerer is one shared variable without a lock.
 */
#include "platform/MsgBox.h"

#include <cstdio>
#include <utility>

#include <QApplication>
#include <QMessageBox>
#include <QPushButton>

namespace plat {
namespace {

// Built on first use, so an answerer can be installed even before main runs. Returned by reference
// because setMessageBoxAnswerer replaces it in place.
MessageBoxAnswerer& answerer()
{
    static MessageBoxAnswerer a;
    return a;
}

QString buttonText(int id)
{
    switch (id) {
    case IDOK: return QStringLiteral("确定");
    case IDCANCEL: return QStringLiteral("取消");
    case IDABORT: return QStringLiteral("中止(&A)");
    case IDRETRY: return QStringLiteral("重试(&R)");
    case IDIGNORE: return QStringLiteral("忽略(&I)");
    case IDYES: return QStringLiteral("是(&Y)");
    case IDNO: return QStringLiteral("否(&N)");
    }
    return QString();
}

QMessageBox::Icon iconOf(int flags)
{
    // The four bits are one number, not separate flags: MB_ICONWARNING (0x30) equals MB_ICONSTOP |
    // MB_ICONQUESTION, so testing single bits would mistake it for either.
    switch (flags & 0xF0) {
    case MB_ICONSTOP: return QMessageBox::Critical;
    case MB_ICONQUESTION: return QMessageBox::Question;
    case MB_ICONWARNING: return QMessageBox::Warning;
    case MB_ICONINFORMATION: return QMessageBox::Information;
    }
    return QMessageBox::NoIcon;
}

// The answer Escape and the close button give, as on Windows: Cancel where
// the box has it, OK on a lone OK box, nothing (Escape ignored) otherwise.
int escapeAnswer(const QList<int>& buttons)
{
    if (buttons.contains(IDCANCEL)) return IDCANCEL;
    if (buttons == QList<int>{IDOK}) return IDOK;
    // 0 is no button id, so showBox sets no escape button and its last line falls back on the
    // default.
    return 0;
}

int showBox(const QString& text, const QString& caption, int flags)
{
    const QList<int> buttons = messageBoxButtons(flags);
    // Without a widget application (a command-line tool) there is nothing to
    // show the box on: the text goes to the error stream, the default answers.
    if (!qobject_cast<QApplication*>(QCoreApplication::instance())) {
        std::fprintf(stderr, "%s: %s\n", qPrintable(caption), qPrintable(text));
        return defaultMessageBoxAnswer(flags);
    }
    QMessageBox box(QApplication::activeWindow());
    box.setWindowTitle(caption);
    box.setTextFormat(Qt::PlainText);  // the texts are never markup
    QString shown = text;
    shown.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    box.setText(shown);
    box.setIcon(iconOf(flags));
    QList<QPair<QPushButton*, int>> made;
    const int def = defaultMessageBoxAnswer(flags);
    const int esc = escapeAnswer(buttons);
    for (int id : buttons) {
        const auto role = (id == IDCANCEL || id == IDNO) ? QMessageBox::RejectRole : QMessageBox::AcceptRole;
        QPushButton* b = box.addButton(buttonText(id), role);
        made.append({b, id});
        if (id == def) box.setDefaultButton(b);
        if (id == esc) box.setEscapeButton(b);
    }
    box.exec();
    for (const auto& [b, id] : made)
        if (box.clickedButton() == b) return id;
    return esc ? esc : def;
}

}  // namespace

QList<int> messageBoxButtons(int flags)
{
    switch (flags & 0xF) {
    case MB_OKCANCEL: return {IDOK, IDCANCEL};
    case MB_ABORTRETRYIGNORE: return {IDABORT, IDRETRY, IDIGNORE};
    case MB_YESNOCANCEL: return {IDYES, IDNO, IDCANCEL};
    case MB_YESNO: return {IDYES, IDNO};
    case MB_RETRYCANCEL: return {IDRETRY, IDCANCEL};
    }
    return {IDOK};
}

int defaultMessageBoxAnswer(int flags)
{
    const QList<int> buttons = messageBoxButtons(flags);
    // MB_YESNOCANCEL | MB_DEFBUTTON3 is 0x203: group 3, index 2, so IDCANCEL. With MB_YESNO
    // (0x204) index 2 lies past the two buttons and the first, IDYES, answers.
    const int index = (flags >> 8) & 0xF;
    return index < buttons.size() ? buttons[index] : buttons.first();
}

int messageBox(const QString& text, const QString& caption, int flags)
{
    if (answerer()) return answerer()(text, caption, flags);
    return showBox(text, caption, flags);
}

MessageBoxAnswerer setMessageBoxAnswerer(MessageBoxAnswerer a) { return std::exchange(answerer(), std::move(a)); }

ScriptedMessageBoxes::ScriptedMessageBoxes() : ScriptedMessageBoxes(QList<int>{}) {}

ScriptedMessageBoxes::ScriptedMessageBoxes(QList<int> answers) : m_answers(std::move(answers))
{
    // The function holds a pointer to this object, so the object must stay where it is while
    // installed. Nested objects must be destroyed in reverse order, as each puts back the answerer
    // it found.
    m_previous = setMessageBoxAnswerer([this](const QString& text, const QString& caption, int flags) {
        m_asked.append({text, caption, flags});
        return m_answers.isEmpty() ? defaultMessageBoxAnswer(flags) : m_answers.takeFirst();
    });
}

ScriptedMessageBoxes::~ScriptedMessageBoxes() { setMessageBoxAnswerer(std::move(m_previous)); }

}  // namespace plat
