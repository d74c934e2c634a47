#include "framework/opclass/ListSupport.h"

#include <QCoreApplication>
#include <QDesktopServices>
#include <QFileInfo>
#include <QProcess>
#include <QUrl>

#include "interfaces/Program.h"
#include "core/CellValues.h"
#include "core/Clock.h"
#include "platform/MsgBox.h"

QString ClassNameOf(IInterface* obj)
{
    if (auto* root = dynamic_cast<TObjectRoot*>(obj)) return root->ClassName();
    return QStringLiteral("nil");
}

int ListMessageBox(const QString& text, const QString& caption, unsigned flags)
{
    if (IProgram* program = Program()) return program->MessageBox(text, caption, flags);
    return plat::messageBox(text, caption, int(flags));
}

ComPtr<IProgressTaskCallback> NewProgressWindow()
{
    if (IProgram* program = Program()) return program->CreateProgressCallback();
    return nullptr;
}

QString ProgramFormatValue(quint32 flags, const Variant& value)
{
    if (IProgram* program = Program()) return program->FormatValue(flags, value);
    return FormatCellValue(flags, value);
}

TReportPacer::TReportPacer(uint32_t intervalMs, bool watchInput, bool answer, bool atOnce)
    : m_interval(intervalMs), m_last(GetTickCount()), m_lastAnswer(m_last), m_watchInput(watchInput), m_answer(answer)
{
    if (atOnce) {
        m_last -= intervalMs + 1;
        m_lastAnswer -= kAnswerIntervalMs + 1;
    }
}

bool TReportPacer::due()
{
    const uint32_t now = GetTickCount();
    // The answers keep their own pace, whatever the reports do: a report may
    // not reach the window (the progress draws at most every 50 ms).
    m_answered = false;
    if (m_answer && now - m_lastAnswer > kAnswerIntervalMs) {
        plat::processOneMessage();
        // The events may take a while themselves (a paint): the next wait
        // counts from their end.
        m_lastAnswer = GetTickCount();
        m_answered = true;
    }
    if (now - m_last > m_interval || (m_watchInput && m_input.arrivedSinceLastLook())) {
        m_last = now;
        m_answered = false;
        return true;
    }
    return false;
}

namespace {
TDocumentOpener g_opener;
}

TDocumentOpener SetDocumentOpener(TDocumentOpener opener) { return std::exchange(g_opener, std::move(opener)); }

bool OpenDocument(const QString& path, std::function<void()> unopened)
{
    if (g_opener.open) return g_opener.open(path);
    // The desktop's opener says by its exit status whether a program took
    // the file; started detached it would only say that it started.
    auto* opener = new QProcess(QCoreApplication::instance());
    QObject::connect(opener, &QProcess::finished, opener,
                     [opener, unopened = std::move(unopened)](int code, QProcess::ExitStatus status) {
                         opener->deleteLater();
                         if ((code != 0 || status != QProcess::NormalExit) && unopened) unopened();
                     });
    opener->start(QStringLiteral("xdg-open"), {path});
    if (opener->waitForStarted()) return true;
    opener->deleteLater();
    return false;
}

bool ShowDocumentInFolder(const QString& path)
{
    if (g_opener.showInFolder) return g_opener.showInFolder(path);
    // Desktops differ in how a file is selected; opening its folder is what
    // every one of them does.
    return QDesktopServices::openUrl(QUrl::fromLocalFile(QFileInfo(path).absolutePath()));
}
