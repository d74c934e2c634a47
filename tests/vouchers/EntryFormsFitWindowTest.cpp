// Every entry form of the book's kinds, opened as the program opens it: it
// fits the screen with its 确定 in view, 确定 is its default button, and its
// minimum leaves room on a 1920×1080 screen at scale 2 (960×540 to lay out).

#include <QLineEdit>
#include <QPushButton>
#include <QScreen>
#include <QTest>

#include "basic/BasicKinds.h"
#include "basic/DialogScript.h"
#include "basic/FmBaseEdit.h"
#include "basic/capital/CapitalAccount.h"
#include "basic/cust/CustElement.h"
#include "basic/heading/AccountHeading.h"
#include "basic/host/HostModel.h"
#include "basic/reforgan/RefOrgan.h"
#include "basic/provider/ProviderElement.h"
#include "basic/storeroom/StoreRoom.h"
#include "basic/ware/WareElement.h"
#include "data/DBBaseElement.h"
#include "data/DBVoucher.h"
#include "ui/MainWindowTestSupport.h"
#include "vouchers/VoucherKinds.h"
#include "vouchers/goods/inbound/InStoreRoom.h"
#include "vouchers/goods/outbound/OutStoreRoom.h"
#include "vouchers/money/Receipt.h"
#include "vouchers/service/dispatch/Assignment.h"
#include "vouchers/service/incard/HostInCard.h"
#include "vouchers/service/settlement/SRVAgreement.h"

namespace EntryFormsFitWindowTestFile {

using namespace uitest;

namespace {

class EntryFormsFit : public MainWindowFixture {
protected:
    EntryFormsFit()
    {
        RegisterBasicKinds();
        RegisterVoucherKinds();
    }
};

// What a form may need at least: a 1920×1080 screen at scale 2 lays out
// 960×540, less a panel and the title bar.
const QSize kSmallestRoom(940, 480);

TEST_F(EntryFormsFit, EveryEntryFormFitsTheScreenWithItsOKInView)
{
    using Maker = std::function<ComPtr<IInterface>(ISqlAccountBookElement*)>;
    struct Form {
        const char* name;
        Maker make;
        // Its fields alone: no higher than they need.
        bool tight = false;
    };
    auto basic = [](const TBaseElementKind* kind) -> Maker { return kind->EditForm; };
    auto voucher = [](const TVoucherKind* kind) -> Maker { return kind->EditForm; };
    const Form forms[] = {
        {"customer", basic(CustKind())},
        {"provider", basic(ProviderKind())},
        {"ware", basic(WareKind())},
        {"store room", basic(StoreRoomKind())},
        {"capital account", basic(CapitalAccountKind())},
        {"host model", basic(ModelKind())},
        {"inbound", voucher(InStoreRoomKind())},
        {"outbound", voucher(OutStoreRoomKind())},
        {"settlement", voucher(SRVAgreementKind())},
        {"intake card", voucher(HostInCardKind())},
        {"dispatch", voucher(AssignmentKind())},
        {"receipt", voucher(ReceiptKind())},
        {"cooperating unit", basic(RefOrganKind()), true},
        {"account heading", basic(AccountHeadingKind(true)), true},
    };
    TFmMain& w = open();
    ComPtr<ISqlAccountBookElement> book = w.GetAccountBook();
    ASSERT_TRUE(book);
    int opened = 0;
    for (const Form& form : forms) {
        SCOPED_TRACE(form.name);
        if (!form.make) continue;  // a kind without an entry form yet
        ComPtr<IEditUI> ui = query<IEditUI>(form.make(book.get()));
        ASSERT_TRUE(ui);
        QRect desk, frame, ok;
        QSize minimum;
        bool okDefault = false;
        // A form's own save choices sit with 确定, on its row.
        QRect options;
        // A machine number box shows a whole VIN.
        int vinRoom = -1, vinText = 0, height = 0, fieldsHeight = 0;
        DialogScriptOf<TFmBaseEdit> script({[&](TFmBaseEdit* f) {
            QApplication::processEvents();
            if (auto* vin = f->findChild<QLineEdit*>(QStringLiteral("EHost_serial_number"))) {
                vinRoom = vin->contentsRect().width() - vin->textMargins().left() - vin->textMargins().right() - 4;
                vinText = vin->fontMetrics().horizontalAdvance(QStringLiteral("LFV2A21K6X3123456"));
            }
            height = f->height();
            fieldsHeight = f->sizeHint().height();
            desk = f->screen()->availableGeometry();
            frame = f->frameGeometry();
            ok = QRect(f->BtOK->mapTo(f, QPoint(0, 0)), f->BtOK->size());
            minimum = f->minimumSizeHint().expandedTo(f->minimumSize());
            okDefault = f->BtOK->isDefault();
            if (auto* save = f->findChild<QPushButton*>(QStringLiteral("SbSave")))
                options = QRect(save->mapTo(f, QPoint(0, 0)), save->size());
            QTest::keyClick(f, Qt::Key_Escape);
        }});
        EXPECT_EQ(ui->NewModal(), 0);
        ASSERT_EQ(script.shown, 1);
        ++opened;
        EXPECT_TRUE(desk.contains(frame)) << frame.width() << 'x' << frame.height() << " on " << desk.width() << 'x'
                                          << desk.height();
        EXPECT_TRUE(QRect(QPoint(0, 0), frame.size()).contains(ok)) << "确定 is in view";
        EXPECT_TRUE(okDefault);
        if (!options.isNull()) {
            EXPECT_EQ(options.center().y(), ok.center().y()) << "the save choices are on 确定's row";
            EXPECT_GE(options.left(), ok.right()) << "right of 确定";
        }
        if (vinRoom >= 0) {
            EXPECT_GE(vinRoom, vinText) << "a VIN of 17 characters is seen whole";
        }
        if (form.tight) {
            EXPECT_LE(height, fieldsHeight + 8) << "no empty band below the fields";
        }
        EXPECT_LE(minimum.width(), kSmallestRoom.width());
        EXPECT_LE(minimum.height(), kSmallestRoom.height());
    }
    EXPECT_GE(opened, 13);
}

}  // namespace

}  // namespace EntryFormsFitWindowTestFile
