/*
 * Hooks month closing into the account book: one call registers the closing procedures, a table
 * name, a factory for the wizard and a maker for the period manager. The wrapper class owns the
 * dialog and answers through an interface, reading title, description, year and month straight
 * from the form's widgets, so the answers stay readable after ShowModal returns.
 */
#include "periods/PeriodKinds.h"

#include <QComboBox>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QSpinBox>

#include "platform/MsgBox.h"

#include "periods/Closing.h"
#include "periods/ClosingLog.h"
#include "periods/FmPriceLockWizard.h"
#include "core/ComObject.h"
#include "product/ZelvoLookups.h"

namespace {

// The wizard as the book's closing command asks for it.
class TPeriodCloseWizard : public Implements<TInterfacedObject, IPeriodCloseWizard> {
public:
    explicit TPeriodCloseWizard(IInterface* book) : m_form(query<IZelvoAccountBookElement>(book).get()) {}
    ZELVO_CLASS(TPeriodCloseWizard)
    int ShowModal() override { return m_form.exec() == QDialog::Accepted ? IDOK : IDCANCEL; }
    QString GetTitle() override { return m_form.ETitle->text(); }
    QString GetDescription() override { return m_form.EDescription->toPlainText(); }
    int GetYear() override { return m_form.UpDown1->value(); }
    // The combo box counts from 0 and months from 1: index 2 gives 3, and no choice, index -1,
    // gives 0.
    int GetMonth() override { return m_form.EMonth->currentIndex() + 1; }

private:
    TFmPriceLockWizard m_form;
};

}  // namespace

void RegisterPeriodKinds()
{
    RegisterClosingProcedures();
    AddPeriodStampedTable(QStringLiteral("V_OutStoreRoom"));
    RegisterPeriodCloseWizard([](IInterface* book) { return ComPtr<IPeriodCloseWizard>(new TPeriodCloseWizard(book)); });
    RegisterZelvoElementClass(QStringLiteral("TPeriodManager"), [](const TGUID&) {
        ComPtr<TPeriodManager> m(new TPeriodManager);
        return ComPtr<IInterface>(m->Identity());
    });
}
