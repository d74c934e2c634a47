#pragma once

// The two idle tasks a view window keeps while a book is open: one refreshes
// the shown element when its source changed on a shared server, the other
// walks the history of focused elements and brings each up to date in turn.

#include "app/IdleScheduler.h"
#include "app/ViewResolver.h"

class TViewWindow_ViewElement_IdleAdviseSink_AD : public TIdleAdviseSink {
public:
    ZELVO_CLASS(TViewWindow_ViewElement_IdleAdviseSink_AD)
    // controller: the window (IViewWindow).
    using TIdleAdviseSink::TIdleAdviseSink;
    QString GetCaption() override { return QStringLiteral("正在刷新 ViewElement"); }
    // The element the window could not read again is let go (the book closes).
    void Forget() { m_unread = nullptr; }

protected:
    int32_t DoStep(int32_t state) override;

private:
    // The shown element still changed after the window read it again: a
    // record deleted since, which the window has said. It is neither probed
    // nor read again while it is shown.
    ComPtr<IInterface> m_unread;
};

class TViewWindow_FocuseElements_IdleAdviseSink_AD : public TIdleAdviseSink {
public:
    ZELVO_CLASS(TViewWindow_FocuseElements_IdleAdviseSink_AD)
    using TIdleAdviseSink::TIdleAdviseSink;
    QString GetCaption() override { return QStringLiteral("正在刷新FocuseELement"); }

protected:
    int32_t DoStep(int32_t state) override;
};
