#pragma once

// The face of a notice window: TMsnPaintBox lays out, pages and paints a text
// notice and tells its window where a click landed; TGIFPaintBox is the same
// face without the text, for a picture notice.
//
// Layout, with h the line height of the box's font: a title bar of h + 10
// across the top with the close button ((h + 10) square) at its right end and
// the page arrows (each half as wide as the bar is high) to the left of it;
// a link strip of h + 10 across the bottom when the notice has links, in
// halves or thirds; the body between them, with the icon at its top left,
// the text to the right of the icon and "详细..." at its lower right.

#include <QList>
#include <QString>
#include <QStringList>
#include <QWidget>

#include "interfaces/AppInterfaces.h"

class QIcon;
class TFmMSNMsg;

enum class TMsnArea { None, Close, Forward, Back, Title, Link, Details, Body, Icon, Text, LinkStrip };

// One page of text: the characters from Start that fit, as word-wrapped lines.
struct TNoticePage {
    int Start = 0;
    int Length = 0;      // characters shown (line breaks included)
    bool More = false;   // text follows after this page
    QStringList Lines;   // as drawn; the last one gets an ellipsis when More
};

// As many lines of the text from start as fit into size; when text follows,
// the last line leaves room for the ellipsis, so no character is hidden
// under it. At least one line is taken so that paging always advances.
TNoticePage LayoutNoticePage(const QString& text, int start, const QFont& font, const QSize& size);

class TMsnPaintBox : public QWidget {
    Q_OBJECT
public:
    // The box is sized to the full window; the window's own height only
    // clips it while it slides.
    TMsnPaintBox(const TMSNMSG& msg, QSize size);

    const TMSNMSG& Msg() const { return m_msg; }
    // h + 10: the title bar, the close button and the link strip.
    int StripHeight() const;
    // The links in use (0-3).
    int LinkCount() const;
    bool HasDetails() const;
    // The rectangle of an area (link: which link); empty when the notice
    // has no such area.
    QRect GetAreaRect(TMsnArea area, int link = 0) const;

    // Paging over the text with CR LF and LF taken as line breaks.
    void ResetPage();
    int PageIndex() const { return int(m_pageStarts.size()) - 1; }
    TNoticePage CurrentPage() const;
    bool NextPage();
    bool PriorPage();
    // The arrows: back after the first page, forward when the text takes
    // more than one page; neither while the window slides.
    bool BackShown() const;
    bool ForwardShown() const;

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    // The body: the text page (the picture box shows none).
    virtual void PaintBody(QPainter& painter);

private:
    TFmMSNMsg* window() const;
    bool sliding() const;

    TMSNMSG m_msg;
    QString m_text;  // the text with its line breaks as line separators
    QList<int> m_pageStarts{0};
    bool m_dragging = false;
    QPoint m_dragOffset;
};

class TGIFPaintBox : public TMsnPaintBox {
    Q_OBJECT
public:
    TGIFPaintBox(const TGIFMSG& msg, QSize size);
    const TGIFMSG& GifMsg() const { return m_gif; }

protected:
    void PaintBody(QPainter&) override {}

private:
    TGIFMSG m_gif;
};

// The icon of a notice kind: 1-4 the system's information, question,
// warning and error icons, 5 and 7-10 the program's own pictures
// "ZIcon_Fun", "ZIcon_Broadcast", "ZIcon_Trade", "ZIcon_Vote",
// "ZIcon_Upgrade", any other kind the application's icon.
QIcon NoticeIcon(int kind);

// The fields a picture notice shares with a text notice; its text is not shown.
TMSNMSG NoticeOfPicture(const TGIFMSG& msg);
