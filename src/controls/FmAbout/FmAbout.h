#pragma once

// The about box: the program's logo, product line and version, the
// framework line and the makers' address.

#include <QDialog>

class QLabel;
class QPushButton;

class TFmAbout : public QDialog {
    Q_OBJECT
public:
    // The makers' web address the address line opens.
    static const QString kWebAddress;

    explicit TFmAbout(QWidget* parent = nullptr);

    QWidget* Panel1;
    QLabel* ProgImage;
    QLabel* ProductName;
    QLabel* LbVersion;
    QLabel* Label3;
    QLabel* Label6;
    QPushButton* OKButton;
};

// IProgram.ShowAbout: the about box over the active window, modal; 0.
int ShowAboutBox();
