#pragma once

// The import wizard's pages done as a person does them: 下一步, the file
// typed, the sheet clicked, the pairing and the preview taken as proposed,
// 完成.

#include <functional>

#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTest>

#include <gtest/gtest.h>

#include "basic/FmBatchImportWizard.h"

inline std::function<void(TFmBatchImportWizard*)> ImportAsProposed(const QString& file, const QString& sheet)
{
    return [file, sheet](TFmBatchImportWizard* f) {
        QTest::mouseClick(f->BtNext, Qt::LeftButton);
        f->EFileName->setFocus();
        QTest::keyClicks(f->EFileName, file);
        QTest::mouseClick(f->BtNext, Qt::LeftButton);
        const QList<QListWidgetItem*> items = f->LbSheets->findItems(sheet, Qt::MatchExactly);
        ASSERT_EQ(items.size(), 1);
        QTest::mouseClick(f->LbSheets->viewport(), Qt::LeftButton, {}, f->LbSheets->visualItemRect(items[0]).center());
        QTest::mouseClick(f->BtNext, Qt::LeftButton);
        QTest::mouseClick(f->BtNext, Qt::LeftButton);
        ASSERT_EQ(f->CurrentPage(), TFmBatchImportWizard::kRsToCellset);
        QTest::mouseClick(f->BtNext, Qt::LeftButton);
    };
}
