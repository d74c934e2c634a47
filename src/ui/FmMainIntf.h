#pragma once

// The counted face of the main window. It holds the window weakly, so the
// program object, idle tasks and pages may keep it past the window's end;
// it then answers as a window without a book and a stopped progress.

#include <QPointer>

#include "interfaces/AppInterfaces.h"
#include "interfaces/DataInterfaces.h"
#include "ui/FmMain.h"

class TFmMainIntf
    : public Implements<TInterfacedObject, IAccountBookWindow, IViewWindow, IProgressTaskCallback, IDataConnSink> {
public:
    explicit TFmMainIntf(TFmMain* window) : m_window(window) {}
    ZELVO_CLASS(TFmMainIntf)

    ComPtr<ISqlAccountBookElement> GetAccountBook() override;

    ComPtr<IRoute> GetHistory() override;
    ComPtr<IRoute> GetAuxHistory() override;
    void RefreshCurrent() override;
    void UpdateView() override;
    ComPtr<IProgram> GetProgram() override;
    ComPtr<IProgressTaskCallback> GetProgressCallback() override { return this; }
    void SetStatusText(const QString& text) override;
    void SetSumText(const QString& text) override;

    HRESULT BeginTask(const QString& caption) override;
    HRESULT SetProgress(int position, int total, const QString& text) override;
    HRESULT StepText(int count, const QString& text) override;
    HRESULT Step(const QString& text) override;
    bool IsStopped() override;
    bool IsEnabled() override { return true; }
    void EndTask() override;

    void ConnectionStateChanged(int status) override;

    TFmMain* Window() const { return m_window.data(); }

private:
    QPointer<TFmMain> m_window;
};
