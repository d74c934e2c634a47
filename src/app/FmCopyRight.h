#pragma once

// The window shown while the program starts: the product's logo above a few
// lines of text. The start-up shows it before the event loop runs and the
// main window frees it when it opens the first account book.

#include <QImage>
#include <QWidget>

class QLabel;

// The program's logo as the splash, the log-in dialog and the about box load
// it: the picture of that name from the resource library, else from the
// program's own resources; a null image without either. For a screen of
// scale above 1 the copy drawn at twice the size; at scale 1 the plain copy
// (the large one is not decoded and reduced again at every start).
QImage LoadProgLogo(const QString& name = QStringLiteral("ProgLogo"), qreal screenScale = 2);
// Shows the picture in the label within box (logical pixels), scaled down
// with its proportions kept and never up, drawn from the full picture so
// that it stays sharp at a scale factor above 1.
void ShowLogo(QLabel* label, const QImage& logo, const QSize& box);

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
