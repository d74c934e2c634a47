// zelvo-shots: the program started on a fresh data folder, the log-in
// answered with the built-in account, and pictures of what a new user sees:
// the log-in dialog, the main window on its home page and on a list, the
// customers' page and the customer dialog.
//   zelvo-shots <folder for the pictures>
// Run under a display (scripts/screenshots starts Xvfb); the data folder and
// settings live in a scratch home that goes at the end.

#include <cstdio>
#include <string_view>

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QTabWidget>
#include <QComboBox>
#include <QDir>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScreen>
#include <QHelpEvent>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include "ZelvoKinds.h"
#include "basic/BatchImport.h"
#include "basic/FmBatchImportWizard.h"
#include "basic/cust/CustElement.h"
#include "basic/cust/FmCust.h"
#include "controls/CellView/CellView.h"
#include "support/XlsxWriter.h"
#include <QListWidget>
#include "basic/host/FmModel.h"
#include "controls/MoneyEdit/MoneyEdit.h"
#include "basic/provider/FmProvider.h"
#include "basic/reforgan/FmRefOrgan.h"
#include "basic/ware/FmWare.h"
#include "interfaces/Program.h"
#include "product/ZelvoInterfaces.h"
#include "controls/FmLogin/FmLogin.h"
#include "ui/ZelvoServices.h"
#include "product/ZelvoAccountList.h"
#include "product/ZelvoStartup.h"
#include "resources/ResourceLibrary.h"
#include "ui/FmMain.h"
#include "vouchers/goods/quotation/FmQuotation.h"
#include "app/FmCopyRight.h"
#include "app/FmUpgradeWizad.h"
#include "controls/FmAbout/FmAbout.h"
#include "controls/FmSelect/FmSelect.h"
#include "data/FmOption.h"
#include "framework/dialogs/FmResetPass.h"
#include "framework/opclass/FmExportToExcel.h"
#include "platform/UiSetup.h"
#include "ui/ZelvoMain.h"
#include "controls/AdvDrawGrid/AdvDrawGrid.h"
#include "core/Format.h"
#include "vouchers/goods/inbound/FmInStoreRoom.h"
#include "vouchers/goods/outbound/FmOutStoreRoom.h"
#include "vouchers/money/FmWareReceiveMoney.h"
#include "vouchers/money/general/FmCommJournalAccount.h"
#include "vouchers/money/payment/FmWarePayMoney.h"
#include "vouchers/money/issued/FmOutInVoice.h"
#include "vouchers/money/received/FmInInVoice.h"
#include "vouchers/money/srvreceive/FmSrvReceiveMoney.h"
#include "vouchers/service/incard/FmHostInCard.h"
#include "controls/FolderView/FolderView.h"
#include <QTreeWidget>
#include "vouchers/goods/transfer/FmMoveWare.h"
#include "printing/PageSetupDialogs.h"
#include "vouchers/goods/order/FmOrder.h"
#include "vouchers/service/settlement/FmSRVAgreement.h"
#include "vouchers/service/settlement/SRVAgreement.h"
#include "vouchers/service/dispatch/Assignment.h"
#include "controls/ElementEdit/ElementEdit.h"
#include "stock/StockShared.h"
#include "data/ColumnValues.h"

namespace {
// Pending events are worked off first, so that layouts and repaints asked for by earlier steps are
// in the picture. The printed line gives the size and the focus beside the file name, so a run can
// be followed without opening the pictures.
void save(QWidget* widget, const QString& file)
{
    QApplication::processEvents();
    // grab() has the widget paint itself into a pixmap and does not read the screen, so another
    // window lying over it does no harm. For the same reason tool tips and balloons, which are
    // windows of their own, are missing here; saveScreen() is for those.
    const QImage picture = widget->grab().toImage();
    picture.save(file);
    // There is no focus widget while no window of the program is active, which prints as "-". A
    // widget without an object name prints an empty name instead.
    const QWidget* focus = QApplication::focusWidget();
    std::printf("%s: %dx%d, focus %s\n", qPrintable(QFileInfo(file).fileName()), widget->width(), widget->height(),
                focus ? qPrintable(focus->objectName()) : "-");
}
// The whole screen: whether a window fits it, and its tool tips.
void saveScreen(const QString& file)
{
    // A tip or balloon that was just asked for still has to be painted before the screen is read.
    QApplication::processEvents();
    // Window 0 stands for the whole screen. Without a primary screen no picture is written and the
    // run goes on.
    if (QScreen* screen = QGuiApplication::primaryScreen()) screen->grabWindow(0).save(file);
}
// Keys where the focus is, as a person types them.
void type(const QString& text) { QTest::keyClicks(QApplication::focusWidget(), text); }
// The focus widget is looked up anew at each call, so a key that moves the focus decides where the
// next one lands. Some widget must have the focus when this or type() is called.
void key(Qt::Key k) { QTest::keyClick(QApplication::focusWidget(), k); }
// Runs the step on the entry form of that class once it is shown by
// the command.
template <class Form>
void onForm(const std::function<void()>& command, const std::function<void(Form*)>& step)
{
    // The command usually opens the form modally and does not come back until it is closed, so the
    // step cannot simply follow it. This timer fires inside the form's own event loop and runs the
    // step there. If no such form appears, the timer goes with this function and the step is never
    // run.
    QTimer wait;
    QObject::connect(&wait, &QTimer::timeout, [&] {
        // A different modal dialog in front gives null here, and the next tick tries again.
        // Nothing is typed into a dialog of the wrong class.
        auto* form = qobject_cast<Form*>(QApplication::activeModalWidget());
        if (!form || !form->isVisible()) return;
        // Stopped before the step, because steps process events themselves through save() and
        // qWait(), and a further tick there would start the same step again on the same form.
        wait.stop();
        (void)QTest::qWaitForWindowActive(form, 2000);
        // The step may close the form itself by saving it, or leave it open after a refusal; both
        // are fine here.
        step(form);
        // A form still open after its step is rejected, as otherwise its modal loop would go on
        // and the command below would never return.
        if (form->isVisible()) form->done(QDialog::Rejected);
    });
    // Started before the command, since nothing after the command runs until the form is gone. The
    // references the timer's function captures stay valid because the command ends within this
    // call.
    wait.start(200);
    command();
}
// For widgets that need no answer: they are shown without a modal loop, so this function keeps
// control and no timer is needed. The widget is hidden again afterwards and still belongs to the
// caller.
void showAndSave(QWidget* widget, const QString& file)
{
    widget->show();
    widget->activateWindow();
    // Tells Qt itself which window is active, so that the focus is set even where no window
    // manager hands out activation.
    QApplication::setActiveWindow(widget);
    // Without a window manager the window may never become active; the
    // picture is taken all the same.
    static_cast<void>(QTest::qWaitForWindowActive(widget, 2000));
    save(widget, file);
    widget->hide();
}
}  // namespace

// One run in two parts: first the main window with the forms opened over it, in an order where
// later pictures use the records saved by earlier ones, then the stand-alone dialogs. A missing
// page, button or record skips its pictures and the run goes on; a failed log-in ends it with exit
// code 1.
int main(int argc, char** argv)
{
    // Declared before the application and the windows, so it is destroyed after them, and the
    // folder is removed when nothing of theirs is using it any more.
    QTemporaryDir home;
    // The environment is redirected before QApplication exists, because Qt derives its settings
    // and data folders from these variables. Set later, a path already worked out could still
    // point into the real home.
    qputenv("HOME", home.path().toUtf8());
    qputenv("XDG_DATA_HOME", (home.path() + QStringLiteral("/data")).toUtf8());
    qputenv("XDG_CONFIG_HOME", (home.path() + QStringLiteral("/config")).toUtf8());
    qputenv("ZELVO_MACHINE_CONFIG", (home.path() + QStringLiteral("/machine")).toUtf8());
    // Qt builds settings and data paths from these two names, so they too are set before anything
    // asks for a path.
    QCoreApplication::setOrganizationName(QStringLiteral("Brightloom"));
    QCoreApplication::setApplicationName(QStringLiteral("Zelvo"));
    QApplication app(argc, argv);
    // Without an argument the pictures go to the current folder.
    const QString out = app.arguments().value(1, QStringLiteral("."));
    // Creates missing parent folders as well and is content with a folder that already exists;
    // saving a picture would not create one.
    QDir().mkpath(out);
    plat::SetUpUserInterface();
    app.setWindowIcon(reslib::ProgramIcon());
    // Services and start-up come before the kinds are registered and before the main window is
    // built. FinalizeZelvo() at the end is the counterpart.
    InstallZelvoServices();
    InitializeZelvo();
    // Every kind the program registers, so the navigator is the program's.
    RegisterZelvoKinds();
    {
        // The window lives in a block of its own so that it is destroyed before FinalizeZelvo()
        // runs.
        TFmMain window;
        window.resize(1100, 700);
        window.show();
        window.LoadWindowPlacement();
        window.SetStartUp(nullptr, {});
        // The log-in dialog is modal and appears while the start event is being handled, so it is
        // answered from a timer, in the same way as onForm() does it for the entry forms.
        QTimer answer;
        QObject::connect(&answer, &QTimer::timeout, [&] {
            auto* form = qobject_cast<TFmLogin*>(QApplication::activeModalWidget());
            if (!form || !form->isVisible()) return;
            // save() processes events, so a timer still running could enter this function a second
            // time while the dialog is being pictured.
            answer.stop();
            save(form, out + QStringLiteral("/login.png"));
            form->EUserName->setCurrentText(QStringLiteral("Administrator"));
            form->EPassWrd->setText(QString());
            // Clicking the button takes the dialog's ordinary road for a log-in, with its own
            // checks, instead of closing it from outside.
            form->BtOk->click();
        });
        // Has to run before the start event is delivered, because that delivery may not return
        // until the dialog has been answered.
        answer.start(200);
        // postEvent() takes ownership of the event, which is why it is created with new and not
        // deleted here.
        QCoreApplication::postEvent(&window, new QEvent(kZelvoStartEvent));
        // Delivers the start event at once instead of at the next turn of an event loop, as main()
        // never enters app.exec().
        QCoreApplication::sendPostedEvents(&window);
        // The book's log-in row written, so that the window acts on what it is shown.
        const bool ended = QTest::qWaitFor([&] { return !window.LoginPending(); }, 60000);
        // Both are needed: a log-in that ended without a book and one still pending after the wait
        // each stop the run, since the code below uses the book without asking again.
        if (!window.GetAccountBook() || !ended) {
            std::fprintf(stderr, "zelvo-shots: the log-in did not open the book\n");
            return 1;
        }
        save(&window, out + QStringLiteral("/main-window.png"));
        // A path that does not resolve gives null, and then the list, its preview and the
        // selection dialog are all left out.
        if (ComPtr<IInterface> users = window.GetAccountBook()->ResolvePath(kAllZelvoAccountID.toString())) {
            window.ShowElement(users.get());
            save(&window, out + QStringLiteral("/main-window-list.png"));
            // QAction::trigger() does nothing on a disabled action, so the actions are brought up
            // to date with the page now shown before one is triggered.
            window.UpdateActions();
            window.Action(QStringLiteral("acPrintPreview"))->trigger();
            save(&window, out + QStringLiteral("/main-window-preview.png"));
            // The same preview with the list's layout settings beside it.
            window.UpdateActions();
            // The actions were refreshed once more just above because opening the preview changes
            // what is shown, and with it possibly which actions are enabled.
            window.Action(QStringLiteral("AcViewByDesignPrintLayer"))->trigger();
            save(&window, out + QStringLiteral("/main-window-preview-layout.png"));
            window.Action(QStringLiteral("AcViewByDesignPrintLayer"))->trigger();
            // The first close request only leaves the preview.
            window.close();
            // Given the window as parent but living on the stack: it is destroyed at the end of
            // this block, before the window, so it is not deleted twice.
            TFmSelect select(&window);
            select.SetProgram(Program());
            // The list is put into the history so that the dialog has an entry to show on a fresh
            // data folder.
            select.SelectionHistory()->Add(users.get());
            showAndSave(&select, out + QStringLiteral("/selection.png"));
        }
        // The customers' page and the new-customer dialog over it.
        if (ComPtr<IInterface> customers = window.GetAccountBook()->ResolvePath(kCustKindIID.toString())) {
            window.ShowElement(customers.get());
            // The items must outlive the call of OnClick further down, which stays in the form's
            // modal loop; they are therefore held here and not within the menu query.
            TMenuItemDynArray items;
            // The page itself is asked for its menu, without a right click. If it offers none, the
            // list stays empty, no form opens and the timer simply goes with the block.
            if (ComPtr<IContextMenuAble> menu = query<IContextMenuAble>(customers))
                menu->GetMenuItems(items, ICellView::IID, nullptr);
            QTimer fill;
            QObject::connect(&fill, &QTimer::timeout, [&] {
                auto* form = qobject_cast<TFmCust*>(QApplication::activeModalWidget());
                if (!form || !form->isVisible()) return;
                fill.stop();
                form->ECust_Name1->setText(QStringLiteral("赵六"));
                form->ECust_Phone1->setText(QStringLiteral("13800000000"));
                // Ticked for the pictures and cleared again before BtOK. The timer is stopped by
                // then, so if the form stayed open after BtOK nobody would close it and OnClick
                // would not return.
                form->cbContinue->setChecked(true);
                QApplication::processEvents();
                save(form, out + QStringLiteral("/customer-dialog.png"));
                // The other customer type is chosen just to picture the form in that state. It is
                // set back to index 0 below, so that is the type the customer is saved with.
                form->ECust_Type->setCurrentIndex(1);
                QApplication::processEvents();
                save(form, out + QStringLiteral("/customer-dialog-company.png"));
                form->ECust_Type->setCurrentIndex(0);
                form->cbContinue->setChecked(false);
                // The customer saved here is the one that the statement of account, the settlement
                // and the dispatch look up later.
                form->BtOK->click();
            });
            // Started before the menu item is called, because the call blocks while the form is
            // open.
            fill.start(200);
            // The caption is compared by its beginning, so text after the kind's name, such as a
            // shortcut, does not hinder the match. An item without a handler is passed over, as
            // calling an empty function would throw.
            for (TMenuItem& item : items)
                if (item.Caption.startsWith(QStringLiteral("新建 客户")) && item.OnClick) item.OnClick(item);
            save(&window, out + QStringLiteral("/main-window-customers.png"));
            // The import wizard over the customers' page, page by page, on a
            // workbook with a row whose money cell is no number.
            QTemporaryDir sheets;
            const QString book = sheets.filePath(QStringLiteral("customers.xlsx"));
            // Row 0 holds the headings, so the customer made with i sits at rows[i].
            QList<QList<QVariant>> rows{{QStringLiteral("编号"), QStringLiteral("客户名称"), QStringLiteral("电话"),
                                         QStringLiteral("期初应收"), QStringLiteral("备注")}};
            // For i = 1 the row reads K001, 客户1, the number 13800000001, 10.5 and 备注1. The phone
            // is a numeric cell on purpose of the types used here, a double, and not text. Row 4
            // has a word where the amount belongs and row 7 has no remark.
            for (int i = 1; i <= 12; ++i)
                rows << QList<QVariant>{QStringLiteral("K%1").arg(i, 3, 10, QLatin1Char('0')),
                                        QStringLiteral("客户%1").arg(i), 13800000000.0 + i,
                                        i == 4 ? QVariant(QStringLiteral("一百")) : QVariant(10.5 * i),
                                        i == 7 ? QVariant() : QVariant(QStringLiteral("备注%1").arg(i))};
            // With the headings at index 0 this is the ninth customer, whose code K009 is blanked,
            // so the import also meets a row without a code.
            rows[9][0] = QVariant();
            // The second, empty sheet gives the wizard's sheet page something to choose from. If
            // the workbook cannot be written, the wizard is skipped.
            if (testsupport::WriteXlsx(book, {{QStringLiteral("客户清单"), rows}, {QStringLiteral("Sheet2"), {}}})) {
                // Shown with show() and not modally, so its pages can be driven directly from here
                // without a timer.
                TFmBatchImportWizard wizard(FindImportKind(CustKind()), query<ISqlPathFolder>(customers).get(), &window);
                wizard.show();
                wizard.BtNext->click();
                // Each page is filled in before BtNext is clicked again: first the file, then the
                // sheet, as the later pages show what was read from them.
                wizard.EFileName->setText(book);
                save(&wizard, out + QStringLiteral("/import-wizard-file.png"));
                wizard.BtNext->click();
                // Row 0 is the filled sheet, the first one written to the workbook.
                wizard.LbSheets->setCurrentRow(0);
                save(&wizard, out + QStringLiteral("/import-wizard-sheet.png"));
                wizard.BtNext->click();
                save(&wizard, out + QStringLiteral("/import-wizard-columns.png"));
                wizard.BtNext->click();
                save(&wizard, out + QStringLiteral("/import-wizard-preview.png"));
                // The wizard is put away at its preview, without a further click on BtNext.
                wizard.hide();
            }
        }
        // The wares' page and the ware form over it.
        if (ComPtr<IInterface> wares = window.GetAccountBook()->ResolvePath(kWaresIID.toString())) {
            window.ShowElement(wares.get());
            TMenuItemDynArray items;
            if (ComPtr<IContextMenuAble> menu = query<IContextMenuAble>(wares))
                menu->GetMenuItems(items, ICellView::IID, nullptr);
            QTimer fill;
            QObject::connect(&fill, &QTimer::timeout, [&] {
                auto* form = qobject_cast<TFmWare*>(QApplication::activeModalWidget());
                if (!form || !form->isVisible()) return;
                fill.stop();
                form->EWareName->setText(QStringLiteral("机油滤芯"));
                // FindWareBySerialCode() below looks for exactly this code, so the two have to be
                // changed together.
                form->ESerialCode->setText(QStringLiteral("JL-0001"));
                form->EManufacturer_Name->setText(QStringLiteral("潍柴"));
                form->cbContinue->setChecked(true);
                QApplication::processEvents();
                save(form, out + QStringLiteral("/ware-form.png"));
                form->cbContinue->setChecked(false);
                form->BtOK->click();
            });
            fill.start(200);
            for (TMenuItem& item : items)
                if (item.Caption.startsWith(QStringLiteral("新建 配件")) && item.OnClick) item.OnClick(item);
            save(&window, out + QStringLiteral("/main-window-wares.png"));
            // The saved ware's card, and the built-in store room's.
            ComPtr<IZelvoAccountBookElement> zelvo = query<IZelvoAccountBookElement>(window.GetAccountBook());
            if (ComPtr<IWareElement> ware = zelvo ? zelvo->FindWareBySerialCode(QStringLiteral("JL-0001")) : nullptr) {
                window.ShowElement(ware.get());
                save(&window, out + QStringLiteral("/main-window-ware-card.png"));
            }
            // The store room is found by its fixed id, since it comes with the program and is not
            // created in this run.
            if (ComPtr<IStoreRoomElement> room =
                    zelvo ? zelvo->GetStoreRoomElement(TGUID::literal("{E2D6A86B-9268-4283-8444-693EAF3FA825}"))
                          : nullptr) {
                window.ShowElement(room.get());
                save(&window, out + QStringLiteral("/main-window-storeroom-card.png"));
            }
        }
        // The providers' page, the provider form over it and the saved provider's card.
        if (ComPtr<IInterface> providers = window.GetAccountBook()->ResolvePath(kProviderKindIID.toString())) {
            window.ShowElement(providers.get());
            TMenuItemDynArray items;
            if (ComPtr<IContextMenuAble> menu = query<IContextMenuAble>(providers))
                menu->GetMenuItems(items, ICellView::IID, nullptr);
            QTimer fill;
            QObject::connect(&fill, &QTimer::timeout, [&] {
                auto* form = qobject_cast<TFmProvider*>(QApplication::activeModalWidget());
                if (!form || !form->isVisible()) return;
                fill.stop();
                form->EProviderName->setText(QStringLiteral("长城配件厂"));
                form->ESpokesman_Name->setText(QStringLiteral("周八"));
                form->EPhone->setText(QStringLiteral("010-66668888"));
                form->EisAgent->setChecked(true);
                form->EFactorIIDInProvider->setText(QStringLiteral("{0A1B2C3D-4E5F-6071-8293-A4B5C6D7E8F9}"));
                form->cbContinue->setChecked(true);
                QApplication::processEvents();
                save(form, out + QStringLiteral("/provider-form.png"));
                form->cbContinue->setChecked(false);
                // Saving has to succeed for the card further down, which reads the provider's id
                // back from the table.
                form->BtOK->click();
            });
            fill.start(200);
            for (TMenuItem& item : items)
                if (item.Caption.startsWith(QStringLiteral("新建 供货商")) && item.OnClick) item.OnClick(item);
            save(&window, out + QStringLiteral("/main-window-providers.png"));
            ComPtr<ISqlDataConn> conn = window.GetAccountBook()->GetDataConn();
            // Takes the first row of the table. The data folder is fresh, so that is the provider
            // saved just above; if the form refused it, the text is empty.
            const QString id = conn->QueryValue(QStringLiteral("select IID from EProvider")).toString();
            ComPtr<IZelvoAccountBookElement> zelvo = query<IZelvoAccountBookElement>(window.GetAccountBook());
            // The condition covers the book and the id together, so an empty id is never turned
            // into a GUID and the card is just left out.
            if (ComPtr<IProviderElement> p = zelvo && !id.isEmpty() ? zelvo->GetProvider(StringToGUID(id)) : nullptr) {
                window.ShowElement(p.get());
                save(&window, out + QStringLiteral("/main-window-provider-card.png"));
            }
        }
        // The host models' node, the model form over it, the saved model's
        // card and the product catalogue.
        if (ComPtr<IInterface> models = window.GetAccountBook()->ResolvePath(KindID(TKind::Models).toString())) {
            window.ShowElement(models.get());
            TMenuItemDynArray items;
            if (ComPtr<IContextMenuAble> menu = query<IContextMenuAble>(models))
                menu->GetMenuItems(items, ICellView::IID, nullptr);
            QTimer fill;
            QObject::connect(&fill, &QTimer::timeout, [&] {
                auto* form = qobject_cast<TFmmodel*>(QApplication::activeModalWidget());
                if (!form || !form->isVisible()) return;
                fill.stop();
                form->EmodelName->setText(QStringLiteral("PC200-8"));
                form->EProductName->setText(QStringLiteral("液压挖掘机"));
                form->EFactory_Name->setText(QStringLiteral("小松(常州)"));
                // fromString() can fail and its result is dereferenced unchecked, which holds for
                // this constant because it is a plain whole number.
                form->EStandPrice->SetValue(*Currency::fromString(QStringLiteral("560000")));
                // One engine model per line, so the line break makes two entries of it.
                form->EEngineModelList->setPlainText(QStringLiteral("SAA6D107E-1\n6D102"));
                QApplication::processEvents();
                save(form, out + QStringLiteral("/model-form.png"));
                // This model is needed again later: the machine row and the settlement form both
                // refer to it.
                form->BtOK->click();
            });
            fill.start(200);
            for (TMenuItem& item : items)
                if (item.Caption.startsWith(QStringLiteral("新建 主机型号")) && item.OnClick) item.OnClick(item);
            save(&window, out + QStringLiteral("/main-window-models.png"));
            ComPtr<ISqlDataConn> conn = window.GetAccountBook()->GetDataConn();
            const QString id = conn->QueryValue(QStringLiteral("select IID from EModel")).toString();
            ComPtr<IZelvoAccountBookElement> zelvo = query<IZelvoAccountBookElement>(window.GetAccountBook());
            if (ComPtr<IModelElement> m = zelvo && !id.isEmpty() ? zelvo->GetModel(StringToGUID(id)) : nullptr) {
                window.ShowElement(m.get());
                save(&window, out + QStringLiteral("/main-window-model-card.png"));
            }
            // Taken after the model has been saved, so that the catalogue is read from a book that
            // has one.
            if (ComPtr<IInterface> catalogue = window.GetAccountBook()->ResolvePath(KindID(TKind::Products).toString())) {
                window.ShowElement(catalogue.get());
                save(&window, out + QStringLiteral("/main-window-product-catalogue.png"));
            }
        }
        // The clerk's road: goods in with three lines typed from the
        // keyboard, goods out with the stock hint of a line, the repair
        // settlement; each form and the screen it is on.
        if (ComPtr<IZelvoAccountBookElement> zelvo = query<IZelvoAccountBookElement>(window.GetAccountBook())) {
            ComPtr<ISqlDataConn> conn = window.GetAccountBook()->GetDataConn();
            // Serial code, name and price. typeLines() below types these same serial codes, so a
            // code changed here must be changed there too.
            const char* wares[][3] = {{"LX-01", "机油滤芯", "25"}, {"KL-02", "空气滤芯", "40"}, {"HS-03", "火花塞", "18.5"}};
            // The wares go straight into the table, with a new id each and the one price used for
            // both buying and selling: LX-01 gets 25 twice. Texts pass through StrToSQL() for
            // quoting, while the price is placed as a bare number.
            for (const auto& [serial, name, price] : wares)
                conn->Execute(Format(QStringLiteral("insert into EWare(IID,SerialCode,BarCode,WareName,InPrice,OutPrice,"
                                                    "UnitName) values (%s,%s,'',%s,%s,%s,%s);"),
                                     {conn->GuidToSQL(TGUID::create()), conn->StrToSQL(QString::fromUtf8(serial)),
                                      conn->StrToSQL(QString::fromUtf8(name)), QString::fromUtf8(price),
                                      QString::fromUtf8(price), conn->StrToSQL(QStringLiteral("件"))}));
            // This bar is brought up before its buttons are clicked below.
            window.ShowTaskBar(2);
            // Buttons are found by object name. A name that is not found gives null, and the form
            // behind it is skipped.
            auto* in = window.findChild<QPushButton*>(QStringLiteral("acInStoreRoom"));
            auto* out2 = window.findChild<QPushButton*>(QStringLiteral("acOutStoreRoom"));
            auto typeLines = [](TAdvDrawGrid* grid, int lines) {
                // The click puts the grid's cursor into the first cell to be typed in; from there
                // the keys alone move it. It goes to the viewport, as that is the widget of a
                // scroll area which receives the mouse.
                QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, grid->CellRect(1, 1).center());
                // At most three lines can be asked for, as many as there are pairs here. With
                // lines = 2 the keys give 4 of LX-01 and 2 of KL-02.
                const char* typed[][2] = {{"LX-01", "4"}, {"KL-02", "2"}, {"HS-03", "10"}};
                for (int i = 0; i < lines; ++i) {
                    // Per line: the code, Enter to take it and go on to the quantity, the
                    // quantity, Enter to take it, and one more Enter to reach the next line. The
                    // grid's own Enter handling does the moving, so a change there upsets this
                    // sequence.
                    type(QString::fromUtf8(typed[i][0]));
                    key(Qt::Key_Return);
                    type(QString::fromUtf8(typed[i][1]));
                    key(Qt::Key_Return);
                    key(Qt::Key_Return);
                }
            };
            if (in)
                onForm<TFmInStoreRoom>([&] { in->click(); }, [&](TFmInStoreRoom* f) {
                    typeLines(f->DrawGrid1, 3);
                    save(f, out + QStringLiteral("/inbound-form.png"));
                    saveScreen(out + QStringLiteral("/inbound-form-screen.png"));
                    f->EisDraft->setChecked(true);
                    // The outbound form comes after this on purpose of its hint: the second line
                    // saved here brings in the 2 pieces of KL-02 it speaks of. If the saving is
                    // refused, the form stays open and onForm() rejects it.
                    f->SaveAsPosted();
                });
            if (out2)
                onForm<TFmOutStoreRoom>([&] { out2->click(); }, [&](TFmOutStoreRoom* f) {
                    typeLines(f->DrawGrid1, 2);
                    TAdvDrawGrid* g = f->DrawGrid1;
                    // One more 空气滤芯 than the two in stock: the quantity's
                    // own hint says so.
                    QTest::mouseClick(g->viewport(), Qt::LeftButton, {}, g->CellRect(5, 2).center());
                    // Replaces the 2 typed for KL-02. With 2 in stock, 3 is one too many.
                    type(QStringLiteral("3"));
                    key(Qt::Key_Return);
                    // CellRect() takes the column first: column 5 is the quantity, row 2 the
                    // second line. It is asked again after Enter, because the grid may have
                    // scrolled.
                    const QRect cell = g->CellRect(5, 2);
                    // The tool tip event is made by hand, so no real pointer has to rest on the
                    // cell. It carries the position in the viewport, to find the cell, and on the
                    // screen, to place the tip.
                    QHelpEvent hint(QEvent::ToolTip, cell.center(), g->viewport()->mapToGlobal(cell.center()));
                    // sendEvent() delivers at once and does not take the event over, so it can
                    // live on the stack.
                    QApplication::sendEvent(g->viewport(), &hint);
                    save(f, out + QStringLiteral("/outbound-form.png"));
                    // The tip is a window of its own and shows in this picture, not in the one of
                    // the form.
                    saveScreen(out + QStringLiteral("/outbound-form-screen.png"));
                    // Escape leaves the cell, then asks before the lines go;
                    // Enter keeps them (the question's default).
                    QTimer::singleShot(500, [&] {
                        saveScreen(out + QStringLiteral("/outbound-form-discard.png"));
                        // The focus is now in the question and not in the grid, so this Enter
                        // answers it.
                        key(Qt::Key_Return);
                    });
                    // Sent after the timer was set, because the question holds this call until it
                    // is answered; half a second later the timer takes the picture and answers it.
                    key(Qt::Key_Escape);
                });
            // The stock report of all store rooms, and a customer's
            // statement of account with its opening receivable.
            if (ComPtr<IInterface> all = window.GetAccountBook()->ResolvePath(
                    QStringLiteral("%1.folders[%2]").arg(stock::kStockRightsIID.toString(), stock::kAllStoreWareID.toString()))) {
                window.ShowElement(all.get());
                // Gives the page time to finish work it has queued before it is pictured.
                QTest::qWait(300);
                save(&window, out + QStringLiteral("/main-window-stock.png"));
            }
            // The customer saved by the dialog earlier. Without one the id matches nobody and the
            // statement is left out.
            const TGUID firstCust = ColumnGuid(conn->QueryValue(QStringLiteral("select IID from ECust")));
            if (ComPtr<ICustElement> cust = zelvo->GetCust(firstCust)) {
                // The opening amount is written to the table before the statement is asked for, so
                // that its balance can start from 1170.
                conn->Execute(Format(QStringLiteral("update ECust set InitReceiveAble=1170 where IID=%s;"),
                                     {conn->GuidToSQL(firstCust)}));
                if (ComPtr<IInterface> statement = zelvo->GetCustCurrentAccount(cust.get())) {
                    window.ShowElement(statement.get());
                    QTest::qWait(300);
                    save(&window, out + QStringLiteral("/main-window-statement.png"));
                }
            }
            // The saved voucher's page, and the navigator's inbound node.
            save(&window, out + QStringLiteral("/inbound-voucher-page.png"));
            // The navigator is found by its class alone, without an object name.
            if (auto* tree = window.findChild<TFolderView*>()) {
                window.ShowTaskBar(0);
                // An item inside a closed branch has an empty rectangle, so a click at its centre
                // would miss it.
                tree->expandAll();
                for (const char* node : {"配件入库单", "配件出库单"}) {
                    // Without the recursive flag the search would stop at the top level of the
                    // tree.
                    const QList<QTreeWidgetItem*> found =
                        tree->findItems(QString::fromUtf8(node), Qt::MatchExactly | Qt::MatchRecursive);
                    if (found.isEmpty()) continue;
                    // Scrolled to first, because visualItemRect() is in viewport coordinates and
                    // the click has to land inside the visible part.
                    tree->scrollToItem(found.first());
                    QTest::mouseClick(tree->viewport(), Qt::LeftButton, {}, tree->visualItemRect(found.first()).center());
                    // The name is compared through string_view, by its characters. Comparing two
                    // plain literals would compare addresses, which need not be equal for the same
                    // text.
                    save(&window, out + QStringLiteral("/main-window-%1.png")
                                            .arg(QLatin1String(node == std::string_view("配件入库单") ? "inbound" : "outbound")));
                }
                // The bar with the voucher buttons comes back for the forms that follow.
                window.ShowTaskBar(2);
            }
            // The receipt and the host's intake card, as their buttons open them.
            if (auto* receipt = window.findChild<QPushButton*>(QStringLiteral("acReceiveMoney")))
                onForm<TFmWareReceiveMoney>([&] { receipt->click(); }, [&](TFmWareReceiveMoney* f) {
                    save(f, out + QStringLiteral("/receipt-form.png"));
                    saveScreen(out + QStringLiteral("/receipt-form-screen.png"));
                    // 确定 with no customer: the refusal's balloon at the box.
                    QTest::mouseClick(f->BtOK, Qt::LeftButton);
                    // The balloon needs the event loop to appear, so events run for a moment
                    // before the screen is read. The form remains open after the refusal and
                    // onForm() closes it.
                    QTest::qWait(300);
                    saveScreen(out + QStringLiteral("/receipt-form-balloon.png"));
                });
            // The payment and the general money voucher, refused at their
            // first empty box.
            if (auto* pay = window.findChild<QPushButton*>(QStringLiteral("acPayMoney")))
                onForm<TFmWarePayMoney>([&] { pay->click(); }, [&](TFmWarePayMoney* f) {
                    save(f, out + QStringLiteral("/payment-form.png"));
                    QTest::mouseClick(f->BtOK, Qt::LeftButton);
                    QTest::qWait(300);
                    saveScreen(out + QStringLiteral("/payment-form-balloon.png"));
                });
            if (auto* journal = window.findChild<QPushButton*>(QStringLiteral("acCommJournalAccount")))
                onForm<TFmCommJournalAccount>([&] { journal->click(); }, [&](TFmCommJournalAccount* f) {
                    save(f, out + QStringLiteral("/journal-form.png"));
                    QTest::mouseClick(f->BtOK, Qt::LeftButton);
                    QTest::qWait(300);
                    saveScreen(out + QStringLiteral("/journal-form-balloon.png"));
                });
            // The quotation, its discount typed past its bounds and refused at its box.
            if (auto* quote = window.findChild<QPushButton*>(QStringLiteral("AcQuotation")))
                onForm<TFmQuotation>([&] { quote->click(); }, [&](TFmQuotation* f) {
                    typeLines(f->DrawGrid1, 2);
                    // The whole text is selected so that the typed figure replaces the old one
                    // instead of being added to it.
                    f->EPercent->selectAll();
                    // Typed key by key, so that the box treats it as a person's input, which
                    // setText() would bypass.
                    QTest::keyClicks(f->EPercent, QStringLiteral("1000"));
                    save(f, out + QStringLiteral("/quotation-form.png"));
                    QTest::mouseClick(f->BtOK, Qt::LeftButton);
                    QTest::qWait(300);
                    saveScreen(out + QStringLiteral("/quotation-form-balloon.png"));
                });
            // The invoices' forms, and the issued one's refusal of a missing customer.
            if (auto* issued = window.findChild<QPushButton*>(QStringLiteral("AcOutInVoice")))
                onForm<TFmOutInVoice>([&] { issued->click(); }, [&](TFmOutInVoice* f) {
                    save(f, out + QStringLiteral("/issued-invoice-form.png"));
                    saveScreen(out + QStringLiteral("/issued-invoice-form-screen.png"));
                    QTest::mouseClick(f->BtOK, Qt::LeftButton);
                    QTest::qWait(300);
                    saveScreen(out + QStringLiteral("/issued-invoice-form-balloon.png"));
                });
            if (auto* received = window.findChild<QPushButton*>(QStringLiteral("AcInInVoice")))
                onForm<TFmInInVoice>([&] { received->click(); }, [&](TFmInInVoice* f) {
                    // No button is clicked in this form; onForm() rejects it after the pictures.
                    save(f, out + QStringLiteral("/received-invoice-form.png"));
                    saveScreen(out + QStringLiteral("/received-invoice-form-screen.png"));
                });
            if (auto* card = window.findChild<QPushButton*>(QStringLiteral("AcHostInCard")))
                onForm<TFmHostInCard>([&] { card->click(); }, [&](TFmHostInCard* f) {
                    save(f, out + QStringLiteral("/host-card-form.png"));
                    saveScreen(out + QStringLiteral("/host-card-form-screen.png"));
                });
            if (auto* move = window.findChild<QPushButton*>(QStringLiteral("acMoveWare")))
                onForm<TFmMoveWare>([&] { move->click(); }, [&](TFmMoveWare* f) {
                    typeLines(f->DrawGrid1, 2);
                    save(f, out + QStringLiteral("/transfer-form.png"));
                    f->EisDraft->setChecked(true);
                    // Saved as a draft, unlike the inbound voucher, which goes through
                    // SaveAsPosted().
                    f->SaveAsDraft();
                });
            // The order, its expected arrival among the voucher's date boxes.
            if (auto* order = window.findChild<QPushButton*>(QStringLiteral("AcOrder")))
                onForm<TFmOrder>([&] { order->click(); },
                                 [&](TFmOrder* f) { save(f, out + QStringLiteral("/order-form.png")); });
            // Opened through the kind's edit form and not by a button. NewModal() blocks like a
            // click does, so onForm() works the same way, and the pointer held by this condition
            // keeps the form's interface alive until it is closed.
            if (ComPtr<IEditUI> form = query<IEditUI>(SRVAgreementKind()->EditForm(window.GetAccountBook().get())))
                onForm<TFmSRVAgreement>([&] { form->NewModal(); }, [&](TFmSRVAgreement* f) {
                    save(f, out + QStringLiteral("/settlement-form.png"));
                    saveScreen(out + QStringLiteral("/settlement-form-screen.png"));
                });
            // A settlement of the first customer's machine typed and posted,
            // its page with the grand total, and a dispatch of the same
            // machine with its vehicle and mileage.
            auto text = [&](const char* sql) {
                // A null value, as from a query without rows, becomes an empty text, which the
                // callers test before they look for a record.
                const Variant v = conn->QueryValue(QString::fromUtf8(sql));
                return v.isNull() ? QString() : v.toString();
            };
            const QString custID = text("select IID from ECust order by SerialCode");
            const QString modelID = text("select IID from EModel");
            // The id is made here and not left to the insert, because the dispatch row further
            // down refers to the same machine.
            const TGUID host = TGUID::create();
            // The machine's number M-100 is what the settlement form is given below, so the two
            // must stay alike.
            conn->Execute(Format(QStringLiteral("insert into CHostObject(IID,Host_model_IID,Host_serial_number) "
                                                "values (%s,%s,'M-100');"),
                                 {conn->GuidToSQL(host), conn->GuidToSQL(StringToGUID(modelID))}));
            ComPtr<ICustElement> cust = custID.isEmpty() ? nullptr : zelvo->GetCust(StringToGUID(custID));
            ComPtr<IModelElement> model = modelID.isEmpty() ? nullptr : zelvo->GetModel(StringToGUID(modelID));
            // The form is opened when the button, the customer and the model are all there, since
            // the step sets both elements without checking them.
            if (auto* settle = window.findChild<QPushButton*>(QStringLiteral("AcSrvAgreement")); settle && cust && model)
                onForm<TFmSRVAgreement>([&] { settle->click(); }, [&](TFmSRVAgreement* f) {
                    f->ECustElement->SetElement(query<IElement>(cust).get());
                    f->EModelElement->SetElement(query<IElement>(model).get());
                    f->EHost_serial_number->setText(QStringLiteral("M-100"));
                    f->EHoursFee->SetValue(Currency::fromInt(300));
                    // One line is typed: 4 pieces of LX-01.
                    typeLines(f->DrawGrid1, 1);
                    save(f, out + QStringLiteral("/settlement-form-typed.png"));
                    f->SaveAsPosted();
                    // A form still visible after SaveAsPosted() has refused. The balloon's text is
                    // printed, as no picture is taken of it, and onForm() then closes the form.
                    if (f->isVisible())
                        std::printf("settlement refused: %s %s\n", qPrintable(f->LastBalloonTitle),
                                    qPrintable(f->LastBalloonText));
                });
            // Asked after the form is closed. An empty answer means that no settlement was saved,
            // and its page is skipped.
            const QString settled = text("select IID from V_SRVAgreement");
            if (!settled.isEmpty()) {
                ComPtr<TSRVAgreementElement> s(new TSRVAgreementElement);
                // The id and the book are set first, as Synchronize() needs both to know which
                // record to read and where.
                s->SetID(StringToGUID(settled));
                s->SetAccountBook(window.GetAccountBook().get());
                s->GetSynchronization()->Synchronize(0, nullptr);
                // The cast names the interface by which the element is handed over.
                window.ShowElement(static_cast<IVoucherElement*>(s.get()));
                save(&window, out + QStringLiteral("/main-window-settlement-page.png"));
                // The book was given to this element by hand, so it is also taken away by hand,
                // after the picture and before s goes.
                s->SetAccountBook(nullptr);
            }
            if (!custID.isEmpty()) {
                const TGUID dispatch = TGUID::create();
                // The dispatch is written to the table directly and no form is opened for it. It
                // joins the machine made above and the customer by their ids.
                conn->Execute(Format(QStringLiteral("insert into V_Assignment(IID,Status,SN,VrDate,Host_IID,Cust_IID,"
                                                    "Cust_Linkman_Name,EmployeeName,Vehicle,Mileage) values "
                                                    "(%s,0,'PG-0001',%s,%s,%s,'王经理','小李','京A12345',86000);"),
                                     {conn->GuidToSQL(dispatch), conn->DateTimeToSQL(Now()), conn->GuidToSQL(host),
                                      conn->GuidToSQL(StringToGUID(custID))}));
                ComPtr<TAssignmentElement> d(new TAssignmentElement);
                d->SetID(dispatch);
                d->SetAccountBook(window.GetAccountBook().get());
                // Fills the element from the row just inserted, so the insert has to come first.
                d->GetSynchronization()->Synchronize(0, nullptr);
                window.ShowElement(static_cast<IVoucherElement*>(d.get()));
                save(&window, out + QStringLiteral("/main-window-dispatch-page.png"));
                d->SetAccountBook(nullptr);
            }
            // The service receipt as its button opens it, the cooperating
            // unit's form, and the organisation root of the navigator.
            if (auto* srv = window.findChild<QPushButton*>(QStringLiteral("AcSrvReceiveMoney")))
                onForm<TFmSrvReceiveMoney>([&] { srv->click(); }, [&](TFmSrvReceiveMoney* f) {
                    save(f, out + QStringLiteral("/service-receipt-form.png"));
                    saveScreen(out + QStringLiteral("/service-receipt-form-screen.png"));
                });
            // As with the settlement above, the form is reached through its kind and NewModal().
            if (ComPtr<IEditUI> form = query<IEditUI>(RefOrganKind()->EditForm(window.GetAccountBook().get())))
                onForm<TFmRefOrgan>([&] { form->NewModal(); }, [&](TFmRefOrgan* f) {
                    save(f, out + QStringLiteral("/cooperating-unit-form.png"));
                    saveScreen(out + QStringLiteral("/cooperating-unit-form-screen.png"));
                });
            // The short messages' bar of the task panel.
            window.ShowTaskBar(4);
            save(&window, out + QStringLiteral("/main-window-short-messages.png"));
            saveScreen(out + QStringLiteral("/main-window-short-messages-screen.png"));
            if (auto* settings = window.findChild<QPushButton*>(QStringLiteral("AcViewSmsOption"))) {
                // Not wrapped in onForm(), because the settings appear in the main window itself
                // and the click returns at once.
                settings->click();
                save(&window, out + QStringLiteral("/main-window-short-messages-settings.png"));
            }
            if (ComPtr<IInterface> organs = window.GetAccountBook()->ResolvePath(KindID(TKind::Organs).toString())) {
                // Back to the navigator's bar, so that the tree is in the picture beside the page.
                window.ShowTaskBar(0);
                window.ShowElement(organs.get());
                save(&window, out + QStringLiteral("/main-window-organisations.png"));
            }
        }
        // No preview is open any more, so this request is for the window itself.
        window.close();
    }
    {
        // The dialogs as they open, each on its own.
        TFmOption options;
        // Loaded before the dialog is shown, so that its boxes hold the settings of the scratch
        // home.
        options.LoadOptions();
        showAndSave(&options, out + QStringLiteral("/options.png"));
        TFmUpgradeWizad wizard;
        showAndSave(&wizard, out + QStringLiteral("/upgrade-wizard.png"));
        TFmExportToExcel exporter;
        showAndSave(&exporter, out + QStringLiteral("/export-wizard.png"));
        // The page setup with margins of a finer and a whole centimetre.
        TFmCommPageSetup pageSetup;
        TPageSetupRecord setup;
        // In millimetres: 25 is 2.5 cm and needs a decimal place, 10 is exactly 1 cm, so both ways
        // of showing a margin are in the picture.
        setup.Left = setup.Right = 25;
        setup.Top = setup.Bottom = 10;
        // Set before showing, since the picture is taken as soon as the dialog is up.
        pageSetup.SetPageSetup(setup);
        showAndSave(&pageSetup, out + QStringLiteral("/page-setup.png"));
        TFmResetPass reset;
        showAndSave(&reset, out + QStringLiteral("/reset-password.png"));
        TFmAbout about;
        showAndSave(&about, out + QStringLiteral("/about.png"));
        TFmCopyRight splash;
        showAndSave(&splash, out + QStringLiteral("/splash.png"));
    }
    // Both blocks have ended by now, so the window and the dialogs are gone, while the application
    // object still exists.
    FinalizeZelvo();
    // Skipped pictures do not change the exit code; the lines printed by save() tell which widgets
    // were pictured.
    return 0;
}
