#pragma once

// Controls that hold references to elements (customers, providers, store
// rooms, account books...) instead of plain text:
// - TElementEdit: a one-line edit bound to one element; the user types a
//   name and presses Enter, or double-clicks, to pick one through the
//   function the form supplies; an unbound typed text gets a red zigzag;
// - TElmentListEdit: a memo listing elements by caption, "; " between them,
//   in which the user can only remove entries; it grows up to four lines;
// - TElmentListCombo: a drop-down list of element captions, selected by ID.

#include <functional>
#include <optional>

#include <QColor>
#include <QComboBox>
#include <QLineEdit>
#include <QPlainTextEdit>

#include "core/ComObject.h"
#include "core/Interfaces.h"

// Looks an element up from a text; null when there is none.
using TElementFun = std::function<ComPtr<IInterface>(const QString& text)>;

class TElementEdit : public QLineEdit {
    Q_OBJECT

public:
    static const QString kInvalidHint;

    explicit TElementEdit(QWidget* parent = nullptr);

    // Looks the element up from the text when the focus leaves (unset on the forms).
    TElementFun FindFun;
    // Lets the user pick an element (the forms open the selection dialog).
    TElementFun SelectFun;
    QColor HasElementColor{0xA6, 0xCA, 0xF0};  // sky blue
    QColor ChangeColor;                        // invalid: the window colour
    QColor NoElementColor;                     // invalid: the window colour

    // With an element: its caption becomes the text and its description the
    // hint. With null: the text is kept aside, text and hint emptied.
    void SetElement(IElement* element);
    ComPtr<IElement> Element() const { return m_element; }
    bool HasElement() const { return bool(m_element); }
    TGUID GetElementID() const;
    // Unbinds and empties text, kept text and hint.
    void Clear();
    // Picks through SelectFun with an empty text (also on a double click).
    void SelectElement();

    // The hint in "short|long" form; the tooltip shows its short part.
    QString Hint() const { return m_hint; }
    QString KeptText() const { return m_keptText; }
    // The edit draws the red zigzag under its text now.
    bool ShowsInvalidMark() const;
    QColor BackgroundColor() const;

protected:
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    void setHint(const QString& hint);
    void setBackground(const QColor& colour);
    void bind(const ComPtr<IInterface>& found);
    ComPtr<IInterface> lookUp(const TElementFun& fun, const QString& text);

    ComPtr<IElement> m_element;
    QString m_keptText;
    QString m_hint;
    bool m_typed = false;
    bool m_lookingUp = false;
    // The text Enter looked up last and found nothing for, until a key is
    // typed or the edit is left.
    std::optional<QString> m_foundNothing;
};

class TElmentListEdit : public QPlainTextEdit {
    Q_OBJECT

public:
    explicit TElmentListEdit(QWidget* parent = nullptr);

    // Read directly by the forms.
    ComPtr<IInterfaceList> Elements;

    // Adds it unless an element with its ID is listed.
    void AddElement(IElement* element);
    // Every IElement of the list whose ID is not yet listed, in list order.
    void AddElements(IInterfaceList* list);
    void ClearElements();
    // The captions of the listed elements joined by "; ".
    QString GetListText() const;
    bool HasElements() const;
    // The lines the text takes, wrapped as shown.
    int LineCount() const;
    // The height for the number of lines shown (at most four); a scroll bar
    // shows from five lines on.
    int FittingHeight() const;

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    bool contains(const TGUID& id) const;
    void rewrite();
    void fitHeight();
    void removeAtCaret();

    bool m_fitting = false;
};

class TElmentListCombo : public QComboBox {
    Q_OBJECT

public:
    explicit TElmentListCombo(QWidget* parent = nullptr);

    // Kept parallel to the items: item i shows the caption of element i.
    ComPtr<IInterfaceList> Elements;

    void AddElements(IInterfaceList* list);
    void ClearElements();
    void SetElements(IInterfaceList* list);
    // The ID of the element at the current index; null when none.
    TGUID GetSelectedID() const;
    // Selects the first element with the ID; nothing changes when none has it.
    void SelectByID(const TGUID& id);
};
