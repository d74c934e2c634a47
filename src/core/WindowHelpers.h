#pragma once

#include <QColor>
#include <QPointer>
#include <QRect>
#include <QStringList>

#include "core/ComObject.h"

class QLineEdit;
class QPainter;
class QWidget;

// Gives the control the focus; a control that cannot take it yet (on a tab
// page that is not shown, inside a hidden container) is first brought into
// view: the tab page becomes the current page, or the container is focused
// the same way.
void FocusWinControl(QWidget* control);
// A dialog shown again and again (a new record after each save) opens where
// it was last, its frame at the same place: placed anew at each showing,
// the window system puts it a title bar higher or lower each time and its
// buttons move under the mouse.
void KeepPlaceBetweenShows(QWidget* window);
// Held while a control runs a dialog (a pick, a look-up). A modal dialog
// takes the focus control from the window beneath, and the window system
// may hand the activation to another window of the program (the main
// window) when the dialog closes: the clerk's next keys would reach no
// control of the form. Afterwards the window has its focus control back and
// is the active window again, at once - the key that opened the dialog may
// still be on its way (Enter moving on from the control).
class TFocusKeeper {
public:
    explicit TFocusKeeper(QWidget* control);
    ~TFocusKeeper();
    TFocusKeeper(const TFocusKeeper&) = delete;
    TFocusKeeper& operator=(const TFocusKeeper&) = delete;

private:
    QPointer<QWidget> m_window;
    QPointer<QWidget> m_focus;
};
// A zigzag under a text: with h the rectangle's height, points at x = Left +
// h × i, alternating Top (even i) and Bottom (odd i), width div h points;
// the painter's pen is restored afterwards.
void DrawWaveLine(QPainter& painter, const QColor& color, const QRect& rect);
// The rectangle moved into the area and, where it is larger, shrunk to it:
// a saved window placement made to fit the screen it is shown on now.
QRect ClampToArea(const QRect& wanted, const QRect& area);
// Gives a top-level window, before it shows, the wanted size (its own size
// hint when none) shrunk to the available area of its screen less the frame
// the window manager adds; its layout's minimum may not take it past that.
void FitWindowToScreen(QWidget* window, QSize wanted = QSize());
// The box is wide enough for a whole machine number: a vehicle
// identification number has 17 letters and digits.
void FitMachineNumber(QLineEdit* box);
// A frameless scroll area around content that asks for the content's whole
// size but can be made as short as minHeight: the form around it fits a
// small screen and scrolls instead. It scrolls to the control that gets
// the focus.
QWidget* NewFittingScrollArea(QWidget* content, QWidget* parent, int minHeight);
// Shows one page or frame at a time: every other child widget is taken out
// of the container (not deleted; its owner keeps it), and control is put in
// when it was not there.
void SetSoleChildControl(QWidget* container, QWidget* control);

// The string enumerator that feeds an edit box's auto-completion.
struct IEnumString : IInterface {
    ZELVO_INTERFACE(IInterface, "{00000101-0000-0000-C000-000000000046}");
    // Up to count strings from the current position into items; S_OK when
    // count were handed out, S_FALSE when fewer.
    virtual HRESULT Next(quint32 count, QStringList& items, quint32* fetched) = 0;
    virtual HRESULT Skip(quint32 count) = 0;
    virtual HRESULT Reset() = 0;
    virtual HRESULT Clone(ComPtr<IEnumString>& out) = 0;
};

// Enumerates the strings it was given. Position is the index of the next
// string, 0 at creation.
class TEnumString : public Implements<TInterfacedObject, IEnumString> {
public:
    ZELVO_CLASS(TEnumString)
    explicit TEnumString(const QStringList& strings = {}, int position = 0);

    HRESULT Next(quint32 count, QStringList& items, quint32* fetched) override;
    HRESULT Skip(quint32 count) override;
    HRESULT Reset() override;
    HRESULT Clone(ComPtr<IEnumString>& out) override;

private:
    QStringList m_strings;
    int m_position;
};

// Auto-completion options of an edit box.
inline constexpr int ACO_AUTOSUGGEST = 0x1;          // a list of matches drops down
inline constexpr int ACO_AUTOAPPEND = 0x2;           // the first match completes the text inline
inline constexpr int ACO_UPDOWNKEYDROPSLIST = 0x20;  // the arrow keys open the list

// Completes what the user types in the edit box from strings (without
// regard to case). 0 without an edit box; otherwise the result of attaching
// the completion (0).
int SetAutoComplete(QLineEdit* edit, const QStringList& strings, int options);
