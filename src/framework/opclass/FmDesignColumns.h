#pragma once

// The column designer: the user picks which columns of a list are shown, in
// which order and under which caption. It edits a copy of the column records
// and hands the copy to the column set only when confirmed; "系统缺省" is the
// one command that acts on the column set at once.

#include <functional>

#include <QDialog>

#include "interfaces/ListInterfaces.h"

class QAction;
class QCheckBox;
class QListWidget;
class QListWidgetItem;

class TFmDesignColumns : public QDialog {
public:
    // Asks for a text under a title and a prompt; true on OK.
    using TPrompter = std::function<bool(const QString& title, const QString& prompt, QString& value)>;
    // Replaces the prompt dialog (tests script the answers); returns the
    // previous one. Without one the platform's input dialog is used.
    static TPrompter SetPrompter(TPrompter prompter);

    explicit TFmDesignColumns(QWidget* owner = nullptr);
    ~TFmDesignColumns() override;

    void LoadFrom(IColumnsAble* columnSet);
    void StoreTo();

    const TCellColumns& Columns() const { return m_columns; }
    bool AsDefault() const;

private:
    void fillList();
    void exchange(int a, int b);
    void itemChanged(QListWidgetItem* item);
    void up();
    void down();
    void systemDefault();
    void rename();

    ComPtr<IColumnsAble> m_columnSet;
    TCellColumns m_columns;
    QListWidget* m_list = nullptr;
    QCheckBox* m_asDefault = nullptr;
    bool m_filling = false;
};

// Installs the dialog as the column sets' designer (at program start).
void InstallColumnDesigner();
