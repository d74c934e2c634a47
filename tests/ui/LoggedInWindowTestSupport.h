#pragma once

// The real main window on a test book of either engine, every kind of the
// program registered, a fresh data folder and option store, logged in by a
// scripted user; message boxes recorded.

#include "app/FmChangeOpNow.h"
#include "ui/BookWindowTestSupport.h"
#include "ZelvoKinds.h"

namespace uitest {

class LoggedInBookWindow : public BookWindowFixture {
protected:
    void SetUp() override
    {
        // The program registers every kind before a book opens.
        RegisterZelvoKinds();
        BookWindowFixture::SetUp();
        if (IsSkipped() || HasFatalFailure()) return;
        QDir(program->GetDataDir()).removeRecursively();
        SetOption(std::make_unique<TOption>(program->GetRegistryRoot()));
    }
    void TearDown() override
    {
        window.reset();
        program->EndRun();
        SetOption(nullptr);
        BookWindowFixture::TearDown();
    }
    TFmMain& open(const LoginAnswers::Answer& user = Admin())
    {
        window = std::make_unique<TFmMain>();
        window->resize(1000, 680);
        window->show();
        window->SetStartUp(nullptr, {address});
        LoginAnswers answers({user});
        QCoreApplication::postEvent(window.get(), new QEvent(kZelvoStartEvent));
        QCoreApplication::sendPostedEvents(window.get());
        QApplication::processEvents();
        EXPECT_TRUE(logInEnded(*window)) << "the log-in row's end was not known";
        EXPECT_TRUE(window->GetAccountBook()) << boxes.count() << (boxes.count() ? qPrintable(boxes.last().text) : "");
        return *window;
    }
    // The session's business date moved to the day through its dialog.
    void moveBusinessDate(TDateTime day)
    {
        const auto before = TFmChangeOpNow::SetRunner([day](TFmChangeOpNow& form) {
            form.SetDate(day);
            return int(QDialog::Accepted);
        });
        window->GetAccountBook()->ChangeBusinessDate();
        TFmChangeOpNow::SetRunner(before);
    }

    plat::ScriptedMessageBoxes boxes;
    std::unique_ptr<TFmMain> window;
};

}  // namespace uitest
