#pragma once

// The notice windows of TMSNPopUp: TFmMSNMsg shows a text notice, TFmGIFMSG
// an animated GIF picture in place of the text.
//
// A window slides in from 2 pixels high at the bottom of its slot, 5 pixels
// every 25 ms (tmrScroll); stays 10 s (tmrExit), 5 s more each time the timer
// finds the mouse on it, three times as long after a click on the title bar
// and twice as long after a click elsewhere in it; then slides out
// (tmrScrollDown) and closes. A closed window frees itself.

#include <memory>

#include <QByteArray>
#include <QWidget>

#include "app/MSNPopUp.h"
#include "interfaces/AppInterfaces.h"

class QBuffer;
class QLabel;
class QMovie;
class TMSNPopUp;
class TMsnPaintBox;
class TNoticeTimer;

class TFmMSNMsg : public QWidget {
    Q_OBJECT
public:
    TFmMSNMsg(TMSNPopUp* popUp, const TMSNMSG& msg);
    ~TFmMSNMsg() override;

    TMsnPaintBox* ImgInfo() const { return m_imgInfo; }
    TNoticeTimer* tmrExit() const { return m_tmrExit.get(); }
    TNoticeTimer* tmrScroll() const { return m_tmrScroll.get(); }
    TNoticeTimer* tmrScrollDown() const { return m_tmrScrollDown.get(); }
    int SlotOffset() const { return m_slotOffset; }
    bool Counted() const { return m_counted; }
    bool IsClosed() const { return m_closed; }
    bool IsScrolling() const;
    // The full size; the window's own height changes while it slides.
    int FullHeight() const { return m_fullHeight; }

    // Shows the window at the top left of its slot: first page, counted, its
    // slot offset the component's stacked height, sliding in from 2 pixels
    // high; shown without taking the focus.
    void ShowAt(const QPoint& position);
    // Closes at once: the open count goes down once, the window frees itself.
    void Close();
    // A mouse-up in the face at point, resolved in this order: close button,
    // page arrows, title bar (display x 3), links, "详细...", elsewhere
    // (display x 2).
    void Click(const QPoint& point);
    // A link's target or the details address: "zizorur:" links go to the
    // component's OnURLClick, http and https to the browser; anything else
    // is ignored. The window stays open.
    void AreaClick(const QString& text);
    // The component is going: no more calls to it.
    void DetachFromPopUp() { m_popUp = nullptr; }
    // The book the notice was shown for.
    const TNoticeSource& Source() const { return m_source; }
    void SetSource(const TNoticeSource& source) { m_source = source; }

protected:
    TFmMSNMsg(TMSNPopUp* popUp, TMsnPaintBox* face);
    void closeEvent(QCloseEvent* event) override;

private:
    void scrollIn();
    void displayEnded();
    void scrollOut();
    void lengthenDisplay(int factor);

    TMSNPopUp* m_popUp;
    TMsnPaintBox* m_imgInfo;
    std::unique_ptr<TNoticeTimer> m_tmrExit;
    std::unique_ptr<TNoticeTimer> m_tmrScroll;
    std::unique_ptr<TNoticeTimer> m_tmrScrollDown;
    int m_fullHeight;
    int m_slotOffset = 0;
    bool m_counted = false;
    bool m_closed = false;
    int m_scrollStep = 5;
    TNoticeSource m_source;
};

class TFmGIFMSG : public TFmMSNMsg {
    Q_OBJECT
public:
    // picture: the bytes of a GIF (IsGifPicture).
    TFmGIFMSG(TMSNPopUp* popUp, const TGIFMSG& msg, const QByteArray& picture);
    ~TFmGIFMSG() override;
    QLabel* GifView() const { return m_gifView; }
    QMovie* Movie() const { return m_movie; }

private:
    QByteArray m_picture;
    QBuffer* m_buffer;
    QMovie* m_movie;
    QLabel* m_gifView;
};

// The bytes are a GIF picture that loads.
bool IsGifPicture(const QByteArray& bytes);
