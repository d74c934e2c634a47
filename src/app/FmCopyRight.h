#pragma once

// The window shown while the program starts: the product's logo above a few
// lines of text. The start-up shows it before the event loop runs and the
// main window frees it when it opens the first account book.

#include <QWidget>

class QLabel;

class TFmCopyRight : public QWidget {
    Q_OBJECT
public:
    // logoName: the picture to show, looked for in the resource library and
    // then in the program's own resources; without either the window shows
    // without a picture.
    explicit TFmCopyRight(QWidget* parent = nullptr, const QString& logoName = QStringLiteral("ProgLogo"));

    QLabel* ProgImage() const { return m_progImage; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QLabel* m_progImage;
};
