/*
 * Passes the calls of the counted interfaces on to the window, which is held by a pointer that Qt
 * clears when the window is destroyed. The methods that need the window test that pointer first,
 * so a late caller gets null, S_OK or no effect. GetProgram does not depend on the window.
 */
#include "ui/FmMainIntf.h"

#include "interfaces/Program.h"
#include "ui/FmMain.h"

ComPtr<ISqlAccountBookElement> TFmMainIntf::GetAccountBook()
{
    return m_window ? m_window->GetAccountBook() : nullptr;
}

ComPtr<IRoute> TFmMainIntf::GetHistory() { return m_window ? m_window->GetHistory() : nullptr; }

ComPtr<IRoute> TFmMainIntf::GetAuxHistory() { return m_window ? m_window->GetAuxHistory() : nullptr; }

void TFmMainIntf::RefreshCurrent()
{
    if (m_window) m_window->RefreshCurrent();
}

void TFmMainIntf::UpdateView()
{
    if (m_window) m_window->UpdateView();
}

ComPtr<IProgram> TFmMainIntf::GetProgram() { return ComPtr<IProgram>(Program()); }

void TFmMainIntf::SetStatusText(const QString& text)
{
    if (m_window) m_window->SetStatusText(text);
}

void TFmMainIntf::SetSumText(const QString& text)
{
    if (m_window) m_window->SetSumText(text);
}

HRESULT TFmMainIntf::BeginTask(const QString& caption) { return m_window ? m_window->BeginTask(caption) : S_OK; }

HRESULT TFmMainIntf::SetProgress(int position, int total, const QString& text)
{
    return m_window ? m_window->SetProgress(position, total, text) : S_OK;
}

HRESULT TFmMainIntf::StepText(int count, const QString& text)
{
    return m_window ? m_window->StepText(count, text) : S_OK;
}

HRESULT TFmMainIntf::Step(const QString& text) { return m_window ? m_window->Step(text) : S_OK; }

// With the window gone a task counts as stopped, so a loop that polls this can end.
bool TFmMainIntf::IsStopped() { return !m_window || m_window->IsStopped(); }

void TFmMainIntf::EndTask()
{
    if (m_window) m_window->EndTask();
}

// The status passed in is ignored; the state is asked of the open book's connection. No book or no
// connection counts as not lost.
void TFmMainIntf::ConnectionStateChanged(int)
{
    if (!m_window) return;
    ComPtr<ISqlAccountBookElement> book = m_window->GetAccountBook();
    ComPtr<ISqlDataConn> conn = book ? book->GetDataConn() : nullptr;
    m_window->ConnectionStateChanged(conn && conn->IsConnectionLost());
}
