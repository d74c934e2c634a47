#pragma once

// TAdvInplaceEdit: the in-place editor of the editing grid. One per grid; it
// moves from cell to cell and takes the cell's edit style: plain text (0),
// text with an ellipsis button (1), text with a drop-down pick list (2), a
// check box (3), a check box with a caption (4), or text with a free button
// area and no action (5). Pick-list lines of the form name=value show whole
// and write only the value.

#include <functional>

#include <QLineEdit>
#include <QListWidget>

#include "core/ComObject.h"
#include "core/Interfaces.h"

class TAdvDrawGrid;

// The lines of a text with LF or CR LF breaks; a break after the last line
// makes no empty line.
QStringList textLines(const QString& text);

// The drop-down list: shown without taking the focus; typing selects the
// first line that starts with what was typed within two seconds.
class TAdvPopupListbox : public QListWidget {
    Q_OBJECT

public:
    static constexpr int kItemHeight = 20;
    static constexpr int kSearchPause = 2000;
    static constexpr int kSearchMax = 32;

    explicit TAdvPopupListbox(QWidget* parent);
    // The editor sends its keys here while the list is shown.
    void SearchKey(const QString& text);
    QString SearchText() const { return m_searchText; }
    // For tests: the clock the two-second pause is read from.
    std::function<qint64()> Clock;

Q_SIGNALS:
    void released(bool inside);

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    QString m_searchText;
    qint64 m_searchTime = 0;
};

class TAdvInplaceEdit : public QLineEdit {
    Q_OBJECT

public:
    explicit TAdvInplaceEdit(TAdvDrawGrid* grid);

    int EditStyle() const { return m_editStyle; }
    int ButtonWidth() const { return m_buttonWidth; }
    int DropDownRows = 0;
    bool ListVisible() const { return m_listVisible; }
    QString CheckCaption() const { return m_checkCaption; }
    ComPtr<IInterfaceList> PickElements() const { return m_pickElements; }
    TAdvPopupListbox* PickList();

    // Fills the pick list; true means the list is filled.
    std::function<bool(int col, int row, QStringList& items)> OnGetPickListItems;
    std::function<void(TAdvDrawGrid*)> OnEditButtonClick;
    // The editor's hint for a cell (grid column and row from 1); none
    // without it.
    std::function<QString(int col, int row)> OnGetHint;

    // Loads the editor from the grid's current cell.
    void UpdateContents();
    QRect ButtonRect() const;
    bool OverButton(const QPoint& p) const { return m_editStyle != 0 && m_editStyle != 5 && ButtonRect().contains(p); }
    bool CheckBoxHit(const QPoint& p) const;

    void DoEditButtonClick();
    void DoGetPickListItems();
    void DropDown();
    void CloseUp(bool accept);

    bool GetChecked() const;
    void SetChecked(bool value);

    // The element look-up of the button when the form gave no action.
    void LookupElements();
    // The elements into the current column, one a row from the current row
    // on (rows added as needed; a progress for more than one).
    void PutElements(IInterfaceList* elements);

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    bool event(QEvent* event) override;

private:
    bool doDropDownKeys(QKeyEvent* event);
    void writeChoice(int line);
    void cycleNext();
    void layoutText();
    void pasteText();

    TAdvDrawGrid* m_grid;
    TAdvPopupListbox* m_list = nullptr;
    int m_editStyle = 0;
    int m_buttonWidth;
    bool m_listVisible = false;
    bool m_pickListLoaded = false;
    QString m_checkCaption;
    ComPtr<IInterfaceList> m_pickElements;
};
