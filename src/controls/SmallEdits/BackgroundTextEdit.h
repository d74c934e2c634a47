#pragma once

// TBackgroundTextEdit: a search edit that shows a grey hint text while it is
// empty and does not have the focus (the selection dialog's search box).

#include <QLineEdit>
#include <QString>

class TBackgroundTextEdit : public QLineEdit {
    Q_OBJECT

public:
    explicit TBackgroundTextEdit(QWidget* parent = nullptr);

    const QString& BackgroundText() const { return m_backgroundText; }
    // Keeps the text and repaints.
    void SetBackgroundText(const QString& text);
    // Whether the hint is what the edit shows now.
    bool ShowsBackgroundText() const;

Q_SIGNALS:
    // A key was released in the edit (the selection dialog filters then).
    void keyReleased(int key);

protected:
    void paintEvent(QPaintEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;
    void keyReleaseEvent(QKeyEvent* event) override;

private:
    QString m_backgroundText;
};
