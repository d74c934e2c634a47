#pragma once

// The import wizard's pages done as a person does them: 下一步, the file
// typed, the sheet clicked, the pairing and the preview taken as proposed,
// 完成; and a workbook to import.

#include <functional>

#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTest>

#include <gtest/gtest.h>

#include "basic/FmBatchImportWizard.h"
#include "controls/CellView/CellView.h"
#include "core/Variant.h"
#include "support/XlsxWriter.h"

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

// A workbook of n customers on the sheet "客户" (编号 C001.., 客户名称
// 客户001.., 电话), written to file.
inline bool WriteCustomerSheet(const QString& file, int n)
{
    QList<QList<QVariant>> sheet{{"编号", "客户名称", "电话"}};
    for (int i = 1; i <= n; ++i)
        sheet << QList<QVariant>{QStringLiteral("C%1").arg(i, 3, 10, QLatin1Char('0')),
                                 QStringLiteral("客户%1").arg(i, 3, 10, QLatin1Char('0')), 13800000000.0 + i};
    return testsupport::WriteXlsx(file, {{QStringLiteral("客户"), sheet}});
}

// The preview page's first column, row by row, as the clerk reads it.
inline QStringList ImportPreviewTexts(TFmBatchImportWizard* f)
{
    QStringList out;
    ComPtr<ICellSet> set = f->PreviewView->GetCellSet();
    for (int row = 0; set && row < f->PreviewView->GetItemCount(); ++row) {
        Variant v;
        set->GetCellValue(0, row, v);
        out << VarToStr(v);
    }
    return out;
}
