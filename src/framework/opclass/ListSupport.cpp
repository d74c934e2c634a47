#include "framework/opclass/ListSupport.h"

#include <QDesktopServices>
#include <QFileInfo>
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

TReportPacer::TReportPacer(uint32_t intervalMs, bool watchInput)
    : m_interval(intervalMs), m_last(GetTickCount()), m_watchInput(watchInput)
{
}

bool TReportPacer::due()
{
    const uint32_t now = GetTickCount();
    if (now - m_last > m_interval || (m_watchInput && m_input.arrivedSinceLastLook())) {
        m_last = now;
        return true;
    }
    return false;
}

namespace {
TDocumentOpener g_opener;
}

TDocumentOpener SetDocumentOpener(TDocumentOpener opener) { return std::exchange(g_opener, std::move(opener)); }

bool OpenDocument(const QString& path)
{
    if (g_opener.open) return g_opener.open(path);
    return QDesktopServices::openUrl(QUrl::fromLocalFile(path));
}

bool ShowDocumentInFolder(const QString& path)
{
    if (g_opener.showInFolder) return g_opener.showInFolder(path);
    // Desktops differ in how a file is selected; opening its folder is what
    // every one of them does.
    return QDesktopServices::openUrl(QUrl::fromLocalFile(QFileInfo(path).absolutePath()));
}
